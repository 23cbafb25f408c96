/*
 * Draws the four status filters as buttons of a single widget. setCounts composes the texts, keys
 * and sizes in the order of `statuses` and passes keys and sizes to the base row; paintButton then
 * draws one button by its index. That index ties together the status, the count, the text and the
 * shaped label, so all of them must keep the same order.
 */
#include "pos/ui/TableStatusFilters.h"

#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

TableStatusFilters::TableStatusFilters(QWidget* parent)
    : PaintedButtonRow(Lines::wrapped, {}, 8, parent)
{
    setObjectName(QStringLiteral("status-filters"));
    setFont(textFont(TextStyle::labelLarge));
}

void TableStatusFilters::setCounts(const std::array<int, 4>& counts, std::optional<TableStatus> selected)
{
    // Stored before setButtons, because buttonSelected and paintButton compare against it.
    m_selected = selected;
    const bool turkish = AppLocalizations::of(this).isTurkish();
    m_texts.clear();
    QStringList keys;
    QList<QSize> sizes;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        m_texts.append(TableStatusChip::label(statuses[i], turkish) + QStringLiteral(" (") +
                       QString::number(counts[i]) + QLatin1Char(')'));
        keys.append(QStringLiteral("status-filter-") + QString::fromLatin1(enumEntry(statuses[i]).name));
        // Measures the text just appended, in the label slot that paintButton later draws from.
        // The leading 34 is the text's offset there.
        sizes.append(QSize(14 + 12 + 8 + m_labels[i].advanceOf(m_texts.last(), font()) + 16, 36));
    }
    setButtons(std::move(keys), std::move(sizes));
}

void TableStatusFilters::paintButton(QPainter& painter, qsizetype index, const QRect& frame, bool)
{
    const TableStatus status = statuses.at(index);
    // With no filter set, m_selected is empty and equals no status, so all four are drawn
    // unselected.
    const bool selected = status == m_selected;
    const TableStatusColors& colors = AppColors::of(this).forStatus(status);
    const AppTheme theme = AppTheme::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = selected ? 1.5 : 1.0;
    const QRectF outline = QRectF(frame).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(selected ? colors.border : theme.outline(), border));
    painter.setBrush(selected ? colors.fill : theme.surface());
    painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.fill);
    // Offsets start at the frame, since the buttons share one widget: a frame whose left is 138
    // has its dot at 152 and its text at 172.
    painter.drawEllipse(QRectF(frame.left() + 14, frame.top() + (frame.height() - 12) / 2.0, 12, 12));
    painter.setPen(selected ? colors.foreground : theme.onSurface());
    painter.setFont(font());
    drawShapedLine(painter, m_labels[std::size_t(index)].of(m_texts.at(index), font()),
                   QRect(frame.left() + 34, frame.top(), frame.width() - 34, frame.height()));
}
