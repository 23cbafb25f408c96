/*
 * Paints one filter button whose text, status and selection are set at construction. The text is
 * composed once from the shared status label and the count, then measured by sizeHint and drawn by
 * paintEvent through the same m_label. There is no setter for the selection or the count, so a
 * change takes a new chip.
 */
#include "pos/ui/TableStatusFilterChip.h"

#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ShapedLine.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

TableStatusFilterChip::TableStatusFilterChip(TableStatus status, int count, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_status(status)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("status-filter-") + QString::fromLatin1(enumEntry(status).name));
    setCursor(Qt::PointingHandCursor);
    setFont(textFont(TextStyle::labelLarge));
    setText(TableStatusChip::label(status, AppLocalizations::of(parent).isTurkish()) + QStringLiteral(" (") +
            QString::number(count) + QLatin1Char(')'));
}

QSize TableStatusFilterChip::sizeHint() const
{
    // The first three numbers make the 34 at which paintEvent starts the text; 16 is the right
    // padding. A text 80 wide gives 130.
    return {14 + 12 + 8 + m_label.advanceOf(text(), font()) + 16, 36};
}

void TableStatusFilterChip::paintEvent(QPaintEvent*)
{
    const TableStatusColors& colors = AppColors::of(this).forStatus(m_status);
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = m_selected ? 1.5 : 1.0;
    // Half the pen's width is taken off each side, 0.75 or 0.5, so that either border stays inside
    // the widget.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(m_selected ? colors.border : theme.outline(), border));
    painter.setBrush(m_selected ? colors.fill : theme.surface());
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.fill);
    painter.drawEllipse(QRectF(14, (height() - 12) / 2.0, 12, 12));
    painter.setPen(m_selected ? colors.foreground : theme.onSurface());
    painter.setFont(font());
    drawShapedLine(painter, m_label.of(text(), font()), QRect(34, 0, width() - 34, height()));
}
