/*
 * A minus button, a number and a plus button that together ask for a new quantity. A press does
 * not change the shown number: it calls onChanged with the value one lower or higher, and the
 * owner answers with setValue(). Value and limits meet in refresh(), which has to follow each
 * change to them so that the label and the enabled buttons agree.
 */
#include "pos/ui/QuantityStepper.h"

#include "shell/ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton* stepButton(const QString& text, const QString& key, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setFixedSize(40, 40); // round by the theme's stepper rules
    applyTextStyle(button, TextStyle::titleMedium, QFont::Bold);
    return button;
}

} // namespace

// onChanged must hold a callable, as presses call it without a test.
QuantityStepper::QuantityStepper(int value,
                                 int min,
                                 std::optional<int> max,
                                 std::function<void(int)> onChanged,
                                 QWidget* parent)
    : QFrame(parent)
    , m_value(value)
    , m_min(min)
    , m_max(max)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral(
        "quantityStepper")); // the theme draws its outline and round buttons (by type: callers rename it)
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    m_minus = stepButton(QStringLiteral("−"), QStringLiteral("qty-minus"), this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("qty-value"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedWidth(28);
    applyTextStyle(m_label, TextStyle::titleSmall, QFont::Bold);
    m_plus = stepButton(QStringLiteral("+"), QStringLiteral("qty-plus"), this);
    row->addWidget(m_minus);
    row->addWidget(m_label);
    row->addWidget(m_plus);
    connect(m_minus, &QPushButton::clicked, this, [this] {
        // Measured from m_value: if the owner does not call setValue(), a second press at 3
        // reports 2 again, not 1.
        if (m_value > m_min)
            m_onChanged(m_value - 1);
    });
    connect(m_plus, &QPushButton::clicked, this, [this] {
        if (!m_max || m_value < *m_max)
            m_onChanged(m_value + 1);
    });
    // Needs all three children, so it comes at the end.
    refresh();
}

void QuantityStepper::setValue(int value)
{
    // Taken as given, without clamping to the limits, and not reported through onChanged, so an
    // owner may call it from there.
    m_value = value;
    refresh();
}

void QuantityStepper::setMaximum(std::optional<int> max)
{
    // A value above the new maximum stays: 5 with a maximum of 4 still shows 5, with plus disabled
    // and minus enabled.
    m_max = max;
    refresh();
}

void QuantityStepper::refresh()
{
    m_label->setText(QString::number(m_value));
    m_minus->setEnabled(m_value > m_min);
    m_plus->setEnabled(!m_max || m_value < *m_max);
}
