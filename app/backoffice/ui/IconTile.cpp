/*
 * Paints an icon centred on a rounded square tinted with its colour. The square comes from the
 * application-wide pixmap cache and the icon is drawn over it, so tiles that differ only in their
 * icon share one square.
 */
#include "backoffice/ui/IconTile.h"

#include "shell/ui/HexColor.h"

#include <QPainter>
#include <QPixmapCache>

IconTile::IconTile(QPixmap icon, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_colour(colour)
    , m_size(size)
{
    setFixedSize(size, size);
}

void IconTile::setIcon(QPixmap icon, const QColor& colour)
{
    m_icon = std::move(icon);
    m_colour = colour;
    update();
}

void IconTile::paintEvent(QPaintEvent*)
{
    // A list shows many tiles of few colours: each coloured square is drawn once.
    const qreal ratio = devicePixelRatioF();
    // The key must hold everything the square depends on: colour, size and screen scale. The icon
    // is left out because it is not part of the cached pixmap.
    const QString key = QStringLiteral("tile:%1:%2:%3").arg(m_colour.rgba()).arg(m_size).arg(ratio);
    QPixmap square;
    if (!QPixmapCache::find(key, &square)) {
        // The pixmap is sized in device pixels but painted in logical ones: size 40 at ratio 2
        // gives 80 x 80 pixels, still drawn as 40 x 40.
        square = QPixmap(QSize(m_size, m_size) * ratio);
        square.setDevicePixelRatio(ratio);
        square.fill(Qt::transparent);
        QPainter fill(&square);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.setPen(Qt::NoPen);
        fill.setBrush(withOpacity(m_colour, 0.15));
        fill.drawRoundedRect(QRectF(0, 0, m_size, m_size), 10, 10);
        fill.end();
        QPixmapCache::insert(key, square);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, square);
    const QSizeF iconSize = m_icon.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), m_icon);
}
