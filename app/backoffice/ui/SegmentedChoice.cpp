/*
 * Offers one choice out of several as a row of joined buttons. An exclusive QButtonGroup holds the
 * selection, with each segment's index as its button id, so that index is what callers pass in and
 * get back. Each button repaints itself when its checked state flips.
 */
#include "backoffice/ui/SegmentedChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

SegmentedChoice::SegmentedChoice(const QList<Segment>& segments,
                                 int selected,
                                 const QString& keyPrefix,
                                 QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i].label, this);
        button->setObjectName(keyPrefix + segments[i].key);
        button->setCheckable(true);
        // The state is set before `toggled` is connected, so the first look needs the direct paint
        // call below. If `selected` matches no index, no segment starts checked.
        button->setChecked(i == selected);
        // The chosen segment is filled, the others outlined.
        const auto paint = [button](bool on) {
            // A changed dynamic property does not restyle a widget by itself; unpolish and polish
            // make the style apply its rules again.
            button->setProperty("variant", on ? QStringLiteral("filled") : QStringLiteral("outlined"));
            button->style()->unpolish(button);
            button->style()->polish(button);
        };
        paint(i == selected);
        connect(button, &QPushButton::toggled, button, paint);
        m_group->addButton(button, int(i));
        layout->addWidget(button);
    }
    // idClicked comes from user clicks only, so setSelected does not emit `chosen`.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { emit chosen(id); });
}

// Gives -1 when no button is checked, for example when there are no segments.
int SegmentedChoice::selected() const { return m_group->checkedId(); }

// An index without a button changes nothing. Otherwise the group unchecks the previous button, and
// both repaint through `toggled`.
void SegmentedChoice::setSelected(int index)
{
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}
