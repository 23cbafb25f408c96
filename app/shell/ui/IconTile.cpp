/*
 * Paints an icon over a faint rounded square of its colour. The widget and the free function share
 * one drawing path, and the squares are kept in the application's pixmap cache while icons are
 * drawn afresh each time.
 */
#include "shell/ui/IconTile.h"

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

void paintIconTile(QPainter& painter, QPoint origin, int size, const QPixmap& icon, const QColor& colour)
{
    // A list shows many tiles of few colours: each coloured square is drawn once.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The key holds all that changes the square's look: colour, size and pixel ratio.
    const QString key = QStringLiteral("tile:%1:%2:%3").arg(colour.rgba()).arg(size).arg(ratio);
    QPixmap square;
    if (!QPixmapCache::find(key, &square)) {
        square = QPixmap(QSize(size, size) * ratio);
        // Set before painting so the code below works in logical units: size 40 at ratio 1.5 is 60
        // device pixels, still drawn as 40.
        square.setDevicePixelRatio(ratio);
        square.fill(Qt::transparent);
        QPainter fill(&square);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.setPen(Qt::NoPen);
        fill.setBrush(withOpacity(colour, 0.15));
        fill.drawRoundedRect(QRectF(0, 0, size, size), 10, 10);
        // Painting must finish before the pixmap is shared with the cache.
        fill.end();
        QPixmapCache::insert(key, square);
    }
    painter.drawPixmap(origin, square);
    const QSizeF iconSize = icon.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(origin.x() + (size - iconSize.width()) / 2, origin.y() + (size - iconSize.height()) / 2),
        icon);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintIconTile(painter, QPoint(0, 0), m_size, m_icon, m_colour);
}
