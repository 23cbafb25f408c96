/*
 * Paints a button as a background with a centred icon on top. Focus events record whether the
 * keyboard brought the focus, and paintBackground() combines that with the hover and pressed
 * state. A subclass can call paintBackground() and draw its own face over it.
 */
#include "shell/ui/IconButton.h"

#include "shell/ui/AppTheme.h"

#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr qreal cornerRadius = 12;
constexpr int frame = 15; // the style sheet's 6 px padding on each side, and the style's margin

} // namespace

IconButton::IconButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover); // repainted as the pointer comes and goes
}

QSize IconButton::sizeHint() const { return iconSize() + QSize(frame, frame); }

void IconButton::paintBackground(QPainter& painter) const
{
    const AppTheme theme = AppTheme::of(this);
    // Inset by 1 because the 2 px ring is centred on this outline and would otherwise be clipped
    // at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (isDown() || underMouse())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.surfaceHigh());
        painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    }
    if (m_keyboardFocus && hasFocus()) {
        painter.setPen(QPen(theme.primary(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    }
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);
    if (icon().isNull())
        return;
    const QPixmap pixmap =
        icon().pixmap(iconSize(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // The pixmap's size is in device pixels: 48 at a ratio of 2 is 24 in the widget's coordinates,
    // which centring needs.
    const QSizeF shown = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), pixmap);
}

void IconButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // Focus given by a click or by code has another reason and shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void IconButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}
