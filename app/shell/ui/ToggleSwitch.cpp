/*
 * Draws a checkable button as a label on the left and a sliding switch on the right. The on/off
 * state is QAbstractButton's own checked state, which paintEvent() reads to pick colours and the
 * knob's size and place.
 */
#include "shell/ui/ToggleSwitch.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString& label, bool on, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setChecked(on);
    setFont(textFont(TextStyle::bodyLarge));
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const
{
    // Text, a gap of 16 and the track of 52; the height is at least 40, so the 32 high track fits.
    return QSize(fontMetrics().horizontalAdvance(text()) + 16 + 52, std::max(40, fontMetrics().height()));
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(theme.onSurface());
    painter.setFont(font());
    painter.drawText(QRect(0, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QRectF track(width() - 52, (height() - 32) / 2.0, 52, 32);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(theme.outline(), 2));
    painter.setBrush(isChecked() ? theme.primary() : theme.outlineVariant());
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), 15, 15);
    const qreal knob = isChecked() ? 24 : 16;
    // On, the 24 wide knob ends 4 before the track's right edge; off, the 16 wide one starts 8
    // after its left.
    const qreal x = isChecked() ? track.right() - 4 - knob : track.left() + 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? theme.onPrimary() : theme.outline());
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
}
