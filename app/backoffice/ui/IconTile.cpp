#include "backoffice/ui/IconTile.h"

#include "shell/ui/HexColor.h"

#include <QPainter>

IconTile::IconTile(QPixmap icon, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_colour(colour)
    , m_size(size)
{
    setFixedSize(size, size);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_colour, 0.15));
    painter.drawRoundedRect(rect(), 10, 10);
    const QSizeF iconSize = m_icon.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), m_icon);
}
