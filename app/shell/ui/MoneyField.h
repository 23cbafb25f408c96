#pragma once

#include "core/money/Money.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// A text field for an amount: the label above, the store currency's symbol before the text,
// right-aligned. Only digits, "." and "," can be typed; every change is reported as an amount
// read with parseMoneyInput. Leaving the field shows the amount in the locale's two-decimal form
// (empty for zero). An initial amount of zero starts empty. The text is bounded; an amount too
// large for the money type shows an error under the field and is not reported.
// Keys: "moneyFieldInput", "moneyFieldError".
class MoneyField final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxTextLength = 24;

    MoneyField(const QString& label,
               Money initialAmount,
               std::function<void(Money amount)> onChanged,
               QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const { return m_input; }
    // False while the text holds an amount too large to keep.
    [[nodiscard]] bool hasValidAmount() const { return m_valid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    void reformat();
    [[nodiscard]] QString formatted(Money amount) const;

    std::function<void(Money)> m_onChanged;
    QLineEdit* m_input;
    QLabel* m_error;
    bool m_valid = true;
};
