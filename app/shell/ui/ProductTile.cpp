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
constexpr QPointF shadowOffset(0, 1);
constexpr int shadowAlpha = 40;
constexpr int shadowMargin = 16; // beyond the blur's reach

// The blurred shape of a card of `size` (black; drawn at the shadow's opacity), `shadowMargin`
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
    blur->setBlurRadius(shadowBlur);
    shape->setGraphicsEffect(blur);
    QPixmap pixmap(area.size().toSize());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        scene.render(&painter, area, area);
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
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * shadowAlpha / 255.0);
    painter.drawPixmap(geometry.topLeft() - QPoint(shadowMargin, shadowMargin),
                       shadowPixmap(geometry.size()));
    painter.setOpacity(opacity);
}

void ProductTile::setOptions(Options options)
{
    m_options = std::move(options);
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
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, m_pressed ? theme.surface().darker(104) : theme.surface());
    painter.setPen(QPen(theme.outlineVariant(), 1));
    painter.drawPath(card);

    const QFont nameFont = textFont(TextStyle::titleMedium);
    const QFont priceFont = textFont(TextStyle::titleMedium, 700);
    const int inner = width() - 24;
    const QStringList nameLines = wrapLines(m_options.name, nameFont, inner, 2);
    const int lineHeight = QFontMetrics(nameFont).lineSpacing();
    const int priceHeight = QFontMetrics(priceFont).height();
    const int textHeight = 12 + int(nameLines.size()) * lineHeight + 4 + priceHeight;
    const QRectF picture(12, 12, inner, std::max(0, height() - 24 - textHeight));

    QPainterPath pictureShape;
    pictureShape.addRoundedRect(picture, 12, 12);
    painter.fillPath(pictureShape,
                     m_options.color ? withOpacity(*m_options.color, 0.12) : colors.subtleSurface);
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
    painter.drawText(QRect(12, y, inner, priceHeight), Qt::AlignLeft | Qt::AlignVCenter, priceText());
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
