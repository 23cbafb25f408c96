/*
 * Builds one push button per segment and keeps the chosen value in m_selected. A click on another
 * segment restyles the row through setSelected, clears the error and then calls the callback;
 * setSelected on its own does neither of the last two.
 */
#include "shell/ui/SegmentedChoice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

SegmentedChoice::SegmentedChoice(const QString& key,
                                 const QList<Segment>& segments,
                                 const QString& selected,
                                 std::function<void(const QString&)> onChosen,
                                 QWidget* parent)
    : FormField(key, QString(), parent)
    , m_onChosen(std::move(onChosen))
{
    setObjectName(key);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const Segment& segment : segments) {
        auto* button = new QPushButton(segment.label, this);
        button->setObjectName(key + QLatin1Char('-') + segment.value);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString value = segment.value;
        // The value is captured by copy because the segment list may be gone by the time of a
        // click. The callback runs last, so it already sees the new selected() and an error it
        // sets stays.
        connect(button, &QPushButton::clicked, this, [this, value] {
            if (value == m_selected)
                return;
            setSelected(value);
            setError(std::nullopt);
            if (m_onChosen)
                m_onChosen(value);
        });
        layout->addWidget(button);
        m_buttons.append({segment.value, button});
    }
    setControl(layout);
    // Runs after the loop, since it styles the buttons gathered in m_buttons.
    setSelected(selected);
}

// A value that matches no segment is stored all the same and leaves every button outlined.
void SegmentedChoice::setSelected(const QString& value)
{
    m_selected = value;
    for (const auto& [each, button] : m_buttons) {
        const bool chosen = each == value;
        button->setProperty("variant", chosen ? QStringLiteral("filled") : QStringLiteral("outlined"));
        button->setProperty("selected", chosen);
        // The style sheet reads the variant when the button is polished.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}
