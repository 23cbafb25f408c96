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

// A text laid out once, in lines of one width: its glyphs are kept, so a repaint draws them
// without shaping the text again.
void layOutText(QTextLayout& layout, const QString& text, const QFont& font)
{
    layout.setText(text);
    layout.setFont(font);
    layout.setCacheEnabled(true);
}

// Draws `line` as `QPainter::drawText` draws one line left-aligned and centred in `box`.
void drawLineIn(QPainter& painter, const QTextLine& line, const QRect& box)
{
    const qreal height = line.y() + line.ascent() + line.descent();
    line.draw(&painter, QPointF(box.left(), box.top() + (box.height() - height) / 2));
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

// How a card looks: its size, the height of its picture area and their colours; with a margin,
// the card's shadow and the background around it are part of the picture.
struct ProductCardLook
{
    QSize size;
    qreal pictureHeight = 0;
    QRgb surface = 0;
    QRgb outline = 0;
    QRgb pictureFill = 0;
    QRgb background = 0;
    int margin = 0;
    qreal ratio = 1;

    bool operator==(const ProductCardLook&) const = default;
};

size_t qHash(const ProductCardLook& look, size_t seed = 0)
{
    return qHashMulti(seed, look.size.width(), look.size.height(), look.pictureHeight, look.surface,
                      look.outline, look.pictureFill, look.background, look.margin, look.ratio);
}

// The card with its outline and the picture area (all but the icon and the texts), drawn once
// for each look and shared by the tiles: a grid repaints its tiles by copying it rather than
// filling their shapes again. With a margin and an opaque background the picture is opaque, so
// copying it is a plain copy of pixels.
QPixmap cardPixmap(const ProductCardLook& look)
{
    // A few looks at a time: a size and width (one or two name lines), the categories' colours.
    static QHash<ProductCardLook, QPixmap> cards;
    if (const auto found = cards.constFind(look); found != cards.cend())
        return *found;
    if (cards.size() >= 128)
        cards.clear();
    const QSize whole = look.size + QSize(2 * look.margin, 2 * look.margin);
    const bool opaque = look.margin > 0 && qAlpha(look.background) == 255;
    QImage image(whole * look.ratio, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.ratio);
    image.fill(opaque ? QColor::fromRgba(look.background) : QColor(Qt::transparent));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (look.margin > 0)
            painter.drawPixmap(look.margin - shadowMargin, look.margin - shadowMargin,
                               shadowPixmap(look.size));
        painter.translate(look.margin, look.margin);
        QPainterPath card;
        card.addRoundedRect(QRectF(QPointF(), QSizeF(look.size)).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(card, QColor::fromRgba(look.surface));
        painter.setPen(QPen(QColor::fromRgba(look.outline), 1));
        painter.drawPath(card);
        QPainterPath pictureShape;
        pictureShape.addRoundedRect(QRectF(12, 12, look.size.width() - 24, look.pictureHeight), 12, 12);
        painter.fillPath(pictureShape, QColor::fromRgba(look.pictureFill));
    }
    const QPixmap pixmap = QPixmap::fromImage(std::move(image));
    cards.insert(look, pixmap);
    return pixmap;
}

} // namespace

// The name in at most two lines of the tile's inner width (the last one cut with an ellipsis when
// it needs more) and the price, shaped once for each product and width.
struct ProductTile::Texts
{
    int width = -1;
    int lineHeight = 0;
    int priceHeight = 0;
    QTextLayout name;
    int wholeLines = 0; // the lines of `name` shown as laid out
    QString cutLine;    // then the rest with an ellipsis, when the name needs more lines
    QTextLayout price;

    [[nodiscard]] int lineCount() const { return wholeLines + (cutLine.isEmpty() ? 0 : 1); }
};

ProductTile::TextCache::TextCache() = default;
ProductTile::TextCache::~TextCache() = default;

ProductTile::~ProductTile() = default;

ProductTile::ProductTile(Options options, QWidget* parent, Shadow shadow)
    : QFrame(parent)
    , m_options(std::move(options))
    , m_shadow(shadow)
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

void ProductTile::paintCard(QPainter& painter, const QBrush& background, int margin)
{
    const AppTheme theme = AppTheme::of(this);
    const QRectF picture = pictureArea();
    ProductCardLook look{
        size(),
        picture.height(),
        theme.surface().rgba(),
        theme.outlineVariant().rgba(),
        (m_options.color ? withOpacity(*m_options.color, 0.12) : AppColors::of(this).subtleSurface).rgba(),
        0,
        0,
        painter.device()->devicePixelRatioF()};
    if (background.style() == Qt::SolidPattern && background.color().alpha() == 255) {
        look.background = background.color().rgba();
        look.margin = margin;
        painter.drawPixmap(pos() - QPoint(margin, margin), cardPixmap(look));
        return;
    }
    painter.fillRect(geometry().adjusted(-margin, -margin, margin, margin), background);
    painter.drawPixmap(pos() - QPoint(shadowMargin, shadowMargin), shadowPixmap(size()));
    painter.drawPixmap(pos(), cardPixmap(look));
}

void ProductTile::setOptions(Options options)
{
    m_options = std::move(options);
    m_texts.reset();
    m_longPress->stop();
    m_pressed = false;
    m_longPressed = false;
    update();
}

QString ProductTile::priceText() const
{
    return MoneyFormatter::forLocale(AppLocalizations::of(this).locale()).formatMoney(m_options.price);
}

QRectF ProductTile::pictureArea()
{
    const int inner = width() - 24;
    if (!m_texts || m_texts->width != inner)
        layOutTexts(inner);
    const int textHeight = 12 + m_texts->lineCount() * m_texts->lineHeight + 4 + m_texts->priceHeight;
    return QRectF(12, 12, inner, std::max(0, height() - 24 - textHeight));
}

void ProductTile::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const AppColors& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF picture = pictureArea();
    const int inner = m_texts->width;
    if (m_shadow == Shadow::own || m_pressed) {
        painter.drawPixmap(
            0, 0,
            cardPixmap({size(), picture.height(),
                        (m_pressed ? theme.surface().darker(104) : theme.surface()).rgba(),
                        theme.outlineVariant().rgba(),
                        (m_options.color ? withOpacity(*m_options.color, 0.12) : colors.subtleSurface).rgba(),
                        0, 0, devicePixelRatioF()}));
    }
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

    const int lineHeight = m_texts->lineHeight;
    int y = int(picture.bottom()) + 12;
    painter.setPen(theme.onSurface());
    for (int i = 0; i < m_texts->wholeLines; ++i, y += lineHeight)
        drawLineIn(painter, m_texts->name.lineAt(i), QRect(12, y, inner, lineHeight));
    if (!m_texts->cutLine.isEmpty()) {
        painter.setFont(textFont(TextStyle::titleMedium));
        painter.drawText(QRect(12, y, inner, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts->cutLine);
        y += lineHeight;
    }
    y += 4;
    painter.setPen(theme.primary());
    drawLineIn(painter, m_texts->price.lineAt(0), QRect(12, y, inner, m_texts->priceHeight));
}

void ProductTile::layOutTexts(int width)
{
    const QString priceLabel = priceText();
    QString key;
    if (m_textCache) {
        key = m_options.name + QChar(0x1f) + priceLabel + QChar(0x1f) + QString::number(width);
        if (const auto found = m_textCache->m_texts.constFind(key); found != m_textCache->m_texts.cend()) {
            m_texts = *found;
            return;
        }
    }
    constexpr int maxLines = 2;
    const QFont nameFont = textFont(TextStyle::titleMedium);
    const QFont priceFont = textFont(TextStyle::titleMedium, 700);
    auto texts = std::make_shared<Texts>();
    texts->width = width;
    texts->lineHeight = QFontMetrics(nameFont).lineSpacing();
    texts->priceHeight = QFontMetrics(priceFont).height();
    // Each line where QPainter::drawText puts a line: below the font's leading, on a whole pixel.
    const qreal leadingTop = std::ceil(QFontMetricsF(nameFont).leading());
    QTextLayout& name = texts->name;
    layOutText(name, m_options.name, nameFont);
    name.beginLayout();
    for (;;) {
        QTextLine line = name.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, leadingTop));
        if (name.lineCount() == maxLines && line.textStart() + line.textLength() < m_options.name.size()) {
            // More than fits: the last line shows the rest cut with an ellipsis.
            texts->cutLine = QFontMetrics(nameFont).elidedText(m_options.name.mid(line.textStart()),
                                                               Qt::ElideRight, width);
            break;
        }
    }
    name.endLayout();
    texts->wholeLines = name.lineCount() - (texts->cutLine.isEmpty() ? 0 : 1);
    QTextLayout& price = texts->price;
    layOutText(price, priceLabel, priceFont);
    price.beginLayout();
    QTextLine priceLine = price.createLine();
    priceLine.setPosition(QPointF(0, std::ceil(QFontMetricsF(priceFont).leading())));
    price.endLayout();
    if (m_textCache) {
        // Many more than a view shows: a long scroll or many categories start again.
        if (m_textCache->m_texts.size() >= 1024)
            m_textCache->m_texts.clear();
        m_textCache->m_texts.insert(key, texts);
    }
    m_texts = std::move(texts);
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
