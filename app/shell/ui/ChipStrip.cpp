/*
 * Supplies one line of chips to the painted button row it derives from. setChips measures the
 * labels and hands keys and sizes to the base; the paint functions then draw a chip, or the
 * selected chip's shadow, in its frame.
 */
#include "shell/ui/ChipStrip.h"

#include "shell/ui/ChipButton.h"

#include <QPainter>

ChipStrip::ChipStrip(QMargins margins, int spacing, QWidget* parent)
    : PaintedButtonRow(Lines::one, margins, spacing, parent)
{
    setFont(ChipButton::labelFont());
}

void ChipStrip::setChips(QList<Chip> chips, qsizetype selected)
{
    m_chips = std::move(chips);
    m_selected = selected;
    // One shaped label per chip in the same order, measured here and drawn again in paintButton.
    m_labels = QList<ShapedLabel>(m_chips.size());
    QStringList keys;
    QList<QSize> sizes;
    keys.reserve(m_chips.size());
    sizes.reserve(m_chips.size());
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        keys.append(m_chips[i].key);
        sizes.append(ChipButton::sizeFor(m_labels[i].advanceOf(m_chips[i].label, font()), font()));
    }
    setButtons(std::move(keys), std::move(sizes));
}

void ChipStrip::paintButton(QPainter& painter, qsizetype index, const QRect& frame, bool down)
{
    painter.setFont(font());
    // The selection is exactly 0 or 1, without easing, so paintChip takes the pill from its cache.
    ChipButton::paintChip(painter, this, frame, index == m_selected ? 1 : 0, down,
                          m_labels[index].of(m_chips[index].label, font()));
}

void ChipStrip::paintUnder(QPainter& painter, const QRegion& region)
{
    // Covers -1 for no selection and an index past the end, before buttonRect is asked.
    if (m_selected < 0 || m_selected >= m_chips.size())
        return;
    const QRect frame = buttonRect(m_selected);
    if (region.intersects(ChipButton::shadowArea(frame)))
        ChipButton::paintChipShadow(painter, this, frame);
}
