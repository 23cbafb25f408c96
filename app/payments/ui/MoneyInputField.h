#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The amount field of the day's dialogs: the label, the text (only digits, "." and "," can be
// typed; the store currency's symbol before it), an optional hint under it, and the error that
// `validate` finds. The text stays as typed (a typed zero stays a zero, so a required field can
// say it is no amount). The field takes the keyboard focus when shown.
// Keys: the given key on the text input, key + "-error" on the error line.
class MoneyInputField final : public QWidget
{
    Q_OBJECT

public:
    MoneyInputField(const QString& label,
                    const QString& key,
                    bool required,
                    const std::optional<QString>& hint = std::nullopt,
                    QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const;
    [[nodiscard]] QString text() const;
    // Shows why the text is not taken and answers false, or clears the error and answers true.
    // A refusal set from outside (the close's open tickets) wins over the text's own check.
    bool validate();
    void setRefusal(const std::optional<QString>& refusal) { m_refusal = refusal; }

signals:
    void textChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_input;
    QLabel* m_error;
    bool m_required;
    std::optional<QString> m_refusal;
};
