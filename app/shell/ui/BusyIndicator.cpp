/*
 * Draws a three-quarter arc that turns once a second. An endless animation writes the angle and
 * asks for a repaint; it starts on show, if animations are enabled then, and stops on hide, so a
 * hidden indicator costs no frames.
 */
#include "shell/ui/BusyIndicator.h"

#include "shell/ui/Animations.h"
#include "shell/ui/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

BusyIndicator::BusyIndicator(int size, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_strokeWidth(strokeWidth)
    , m_color(AppTheme::of(parent).primary())
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(size, size);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void BusyIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen's width falls outside the arc's path, and half a pixel more leaves room for the
    // soft edge: a stroke of 3 gives an inset of 2.
    const qreal inset = m_strokeWidth / 2 + 0.5;
    const QRectF arc = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // drawArc counts in sixteenths of a degree and counter-clockwise, so the minus sign makes the
    // arc turn clockwise.
    painter.drawArc(arc, int(-m_angle * 16), 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animationsEnabled(this))
        m_spin->start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}
