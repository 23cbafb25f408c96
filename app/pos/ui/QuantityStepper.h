#pragma once

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Whole units between a minimum and an optional maximum: minus (key "qty-minus"), the value in a
// box 28 wide, plus (key "qty-plus"), in a pill outline. It never changes its own value: a press
// reports the new one and the owner passes it back with setValue.
class QuantityStepper final : public QFrame
{
    Q_OBJECT

public:
    QuantityStepper(int value,
                    int min,
                    std::optional<int> max,
                    std::function<void(int)> onChanged,
                    QWidget* parent = nullptr);

    void setValue(int value);
    void setMaximum(std::optional<int> max);
    [[nodiscard]] int value() const { return m_value; }

private:
    void refresh();

    int m_value;
    int m_min;
    std::optional<int> m_max;
    std::function<void(int)> m_onChanged;
    QPushButton* m_minus;
    QLabel* m_label;
    QPushButton* m_plus;
};
