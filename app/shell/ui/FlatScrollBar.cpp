/*
 * Replaces the scroll bar's painting with a single rounded handle, while the range, the dragging
 * and the handle's position stay with QScrollBar and the style.
 */
#include "shell/ui/FlatScrollBar.h"

#include "shell/ui/AppTheme.h"

#include <QPainter>
#include <QStyleOptionSlider>

void FlatScrollBar::paintEvent(QPaintEvent*)
{
    if (minimum() == maximum())
        return; // nothing to scroll: a clear track
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (handle.isEmpty())
        return;
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isSliderDown() || underMouse() ? theme.outline() : theme.outlineVariant());
    // The insets make the handle slimmer than the area that can be grabbed: a 14 by 60 handle is
    // drawn as 8 by 56, with a radius of 4 for fully round ends.
    const QRectF shape = QRectF(handle).adjusted(3, 2, -3, -2);
    const qreal radius = qMin(shape.width(), shape.height()) / 2;
    painter.drawRoundedRect(shape, radius, radius);
}
