#include "shell/ui/ProductTile.h"

#include "core/money/MoneyFormatter.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/TextStyle.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>
#include <QTimer>

namespace {

// The text in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

constexpr qreal shadowBlur = 10;
// The blur effect's radius that spreads a shape as the drop shadow's `shadowBlur` does (the two
// effects scale their radius differently; matched by comparing their drawings).
constexpr qreal matchingBlur = 4;
constexpr QPointF shadowOffset(0, 1);
constexpr int shadowAlpha = 40;
constexpr int shadowMargin = 16; // beyond the blur's reach

// The blurred shape of a card of `size` (black, at the shadow's opacity), `shadowMargin`
// wider on each side: the same blur as the tile's effect, made once per tile size.
QPixmap shadowPixmap(QSize size)
{
    const QString key = QStringLiteral("productTileShadow-%1x%2").arg(size.width()).arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QRectF area(0, 0, size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    QGraphicsScene scene(area);
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(), QSizeF(size)), 16, 16);
    auto* shape = scene.addPath(card, Qt::NoPen, Qt::black);
    shape->setPos(QPointF(shadowMargin, shadowMargin) + shadowOffset);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(matchingBlur);
    shape->setGraphicsEffect(blur);
    QImage blurred(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter painter(&blurred);
        scene.render(&painter, area, area);
    }
    // At the shadow's opacity already, so that a grid draws it without blending at an opacity.
    QImage shadow(blurred.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setOpacity(shadowAlpha / 255.0);
        painter.drawImage(0, 0, blurred);
    }
    const QPixmap pixmap = QPixmap::fromImage(shadow);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The card with its outline and the picture area (all but the icon and the texts), drawn once
// for each size, picture and colours and shared by the tiles: a grid repaints its tiles by
// copying it rather than filling their shapes again.
QPixmap cardPixmap(QSize size,
                   const QRectF& picture,
                   const QColor& surface,
                   const QColor& outline,
                   const QColor& pictureFill,
                   qreal ratio)
{
    const QString key = QStringLiteral("productTileCard-%1x%2-%3-%4-%5-%6-%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(picture.height())
                            .arg(surface.rgba())
                            .arg(outline.rgba())
                            .arg(pictureFill.rgba())
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(card, surface);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(card);
        QPainterPath pictureShape;
        pictureShape.addRoundedRect(picture, 12, 12);
        painter.fillPath(pictureShape, pictureFill);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

ProductTile::ProductTile(Options options, QWidget* parent, Shadow shadow)
    : QFrame(parent)
    , m_options(std::move(options))
    , m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("productTile"));
    setCursor(Qt::PointingHandCursor);
    if (shadow == Shadow::own) {
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setBlurRadius(shadowBlur);
        effect->setOffset(shadowOffset);
        effect->setColor(QColor(0, 0, 0, shadowAlpha));
        setGraphicsEffect(effect);
    }
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        // A copy: the action may have the tile show another product.
        if (const std::function<void()> action = m_options.onLongPress)
            action();
    });
}

void ProductTile::paintShadow(QPainter& painter, const QRect& geometry)
{
    painter.drawPixmap(geometry.topLeft() - QPoint(shadowMargin, shadowMargin),
                       shadowPixmap(geometry.size()));
}

void ProductTile::setOptions(Options options)
{
    m_options = std::move(options);
    m_wrapWidth = -1;
    m_priceText.clear();
    m_longPress->stop();
    m_pressed = false;
    m_longPressed = false;
    update();
}

QString ProductTile::priceText() const
{
    return MoneyFormatter::forLocale(AppLocalizations::of(this).locale()).formatMoney(m_options.price);
}

void ProductTile::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const AppColors& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont nameFont = textFont(TextStyle::titleMedium);
    const QFont priceFont = textFont(TextStyle::titleMedium, 700);
    const int inner = width() - 24;
    if (m_wrapWidth != inner) {
        m_nameLines = wrapLines(m_options.name, nameFont, inner, 2);
        m_wrapWidth = inner;
    }
    const QStringList& nameLines = m_nameLines;
    const int lineHeight = QFontMetrics(nameFont).lineSpacing();
    const int priceHeight = QFontMetrics(priceFont).height();
    const int textHeight = 12 + int(nameLines.size()) * lineHeight + 4 + priceHeight;
    const QRectF picture(12, 12, inner, std::max(0, height() - 24 - textHeight));

    painter.drawPixmap(
        0, 0,
        cardPixmap(size(), picture, m_pressed ? theme.surface().darker(104) : theme.surface(),
                   theme.outlineVariant(),
                   m_options.color ? withOpacity(*m_options.color, 0.12) : colors.subtleSurface,
                   devicePixelRatioF()));
    const QColor iconColor = m_options.color.value_or(colors.muted);
    painter.drawPixmap(QPointF(picture.center().x() - 20, picture.center().y() - 20),
                       m_options.iconFile.isEmpty()
                           ? iconPixmap(m_options.icon, iconColor, 40, devicePixelRatioF())
                           : namedIconPixmap(m_options.iconFile, iconColor, 40, devicePixelRatioF()));
    if (m_options.badge) {
        const QFont badgeFont = textFont(TextStyle::labelSmall);
        const QFontMetrics metrics(badgeFont);
        const QRectF pill(picture.left() + 8, picture.top() + 8,
                          metrics.horizontalAdvance(*m_options.badge) + 16, metrics.height() + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(theme.surface(), 0.9));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(theme.onSurface());
        painter.setFont(badgeFont);
        painter.drawText(pill, Qt::AlignCenter, *m_options.badge);
    }

    int y = int(picture.bottom()) + 12;
    painter.setFont(nameFont);
    painter.setPen(theme.onSurface());
    for (const QString& line : nameLines) {
        painter.drawText(QRect(12, y, inner, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    y += 4;
    painter.setFont(priceFont);
    painter.setPen(theme.primary());
    if (m_priceText.isEmpty())
        m_priceText = priceText();
    painter.drawText(QRect(12, y, inner, priceHeight), Qt::AlignLeft | Qt::AlignVCenter, m_priceText);
}

void ProductTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_longPressed = false;
    m_longPress->start();
    update();
}

void ProductTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QFrame::mouseReleaseEvent(event);
    m_pressed = false;
    m_longPress->stop();
    update();
    if (m_longPressed || !rect().contains(event->position().toPoint()))
        return;
    // A copy: the action may have the tile show another product.
    if (const std::function<void()> action = m_options.onPress)
        action();
}
