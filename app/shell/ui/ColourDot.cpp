/*
 * Fills a rounded rectangle of a size fixed at construction; a radius of half the side, such as 5
 * on 10 x 10, makes a circle.
 */
#include "shell/ui/ColourDot.h"

#include <QPainter>

ColourDot::ColourDot(QSize size, qreal radius, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_colour(colour)
{
    setFixedSize(size);
}

void ColourDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
