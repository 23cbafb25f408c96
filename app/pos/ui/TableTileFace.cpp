/*
 * Prepares and paints table tiles without a widget per tile. TableTileFace::of reduces a floor
 * entry to plain strings and a status, using a TileTexts that holds the locale and money formatter
 * for many tiles. TilePainter holds the fonts and metrics and draws a face into any frame of the
 * given painter, optionally partway through a change from an earlier look. Two caches shared by
 * all painters, one for card pixmaps and one for laid-out texts, make repeated painting cheap.
 * They have no locks, so painting belongs on one thread.
 */
#include "pos/ui/TableTileFace.h"

#include "core/money/MoneyFormatter.h"
#include "pos/FloorStatus.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/TextStyle.h"

#include <QDateTime>
#include <QPainter>
#include <QStaticText>

#include <cmath>

namespace {

AppIcon statusIcon(TableStatus status)
{
    // `reserved` leaves the switch and gets the hourglass.
    switch (status) {
    case TableStatus::empty:
        return AppIcon::tables;
    case TableStatus::occupied:
        return AppIcon::people;
    case TableStatus::billRequested:
        return AppIcon::wallet;
    case TableStatus::reserved:
        break;
    }
    return AppIcon::hourglass;
}

QFont boldFont(TextStyle style)
{
    QFont font = textFont(style);
    font.setWeight(QFont::Bold);
    return font;
}

// Draws at the origin, so the caller moves the painter to the tile first. The inset of 0.75 per
// side is half the normal 1.5 border.
void drawCard(QPainter& painter, const TableStatusColors& colors, QSize size, qreal borderWidth)
{
    painter.setPen(QPen(colors.border, borderWidth));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(QRectF(0.75, 0.75, size.width() - 1.5, size.height() - 1.5), 16, 16);
}

constexpr int tilePadding = 14;

void drawDivider(QPainter& painter, const TableStatusColors& colors, int width, int y)
{
    painter.setPen(QPen(colors.border, 1));
    painter.drawLine(QPointF(tilePadding, y), QPointF(width - tilePadding, y));
}

// The card of a tile: its fill, border and the line above its caption. Drawn once per look and
// size (a floor has a few) and then copied: stroking a rounded border is the dearest part of a
// tile. Bounded: cleared when full.
class TileCards
{
public:
    // Returns a pixmap by value: the copy shares its pixels and stays valid when the cache is
    // cleared later.
    QPixmap get(const TableStatusColors& colors, QSize size, qreal borderWidth, int dividerY, qreal ratio)
    {
        // The fractions are stored as whole numbers so that keys hash and compare exactly: a
        // border of 1.5 becomes 6, a ratio of 1.25 becomes 125. The foreground is left out because
        // the card does not use it. Anything new that alters the card's look must join the key, or
        // a stale card is returned.
        const Key key{colors.fill.rgba(), colors.border.rgba(), size, int(borderWidth * 4),
                      dividerY,           int(ratio * 100)};
        if (const auto found = m_cards.constFind(key); found != m_cards.cend())
            return *found;
        if (m_cards.size() >= limit)
            m_cards.clear();
        // Allocated in device pixels, so 230 x 168 at a ratio of 2 is 460 x 336. Setting the ratio
        // before the painter opens lets the drawing below use logical sizes.
        QPixmap card(size * ratio);
        card.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined; this leaves the area outside the rounded corners
        // clear.
        card.fill(Qt::transparent);
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        drawCard(painter, colors, size, borderWidth);
        drawDivider(painter, colors, size.width(), dividerY);
        // The painter has to let go of the pixmap before it is copied into the cache.
        painter.end();
        return *m_cards.insert(key, card);
    }

private:
    static constexpr qsizetype limit = 64;
    struct Key
    {
        QRgb fill;
        QRgb border;
        QSize size;
        int borderQuarters;
        int dividerY;
        int ratioPercent;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.fill, key.border, key.size.width(), key.size.height(),
                              key.borderQuarters, key.dividerY, key.ratioPercent);
        }
    };
    QHash<Key, QPixmap> m_cards;
};

TileCards& tileCards()
{
    // Created at the first paint and kept for the rest of the run.
    static TileCards cards;
    return cards;
}

// A tile's texts laid out once, cut to their room: the same names, states and amounts come back
// on every repaint and every visit of the floor, and shaping them is most of a tile's cost.
// Bounded: cleared when full.
class ShapedTexts
{
public:
    // The slot stands for the font in the key, so one number must always go with the same font;
    // paint uses 0 for the name, 1 for details, 2 for the caption and 3 for the value. The
    // returned reference points into the hash, and a later call may insert or clear, so use it
    // before calling again.
    const QStaticText& get(int fontSlot,
                           const QFont& font,
                           const QFontMetrics& metrics,
                           const QString& text,
                           int width)
    {
        Key key{fontSlot, width, text};
        auto found = m_texts.find(key);
        if (found != m_texts.end())
            return *found;
        if (m_texts.size() >= limit)
            m_texts.clear();
        QStaticText shaped(metrics.elidedText(text, Qt::ElideRight, width));
        // By default QStaticText guesses the format, and a name containing markup could be read as
        // rich text.
        shaped.setTextFormat(Qt::PlainText);
        shaped.setPerformanceHint(QStaticText::AggressiveCaching);
        // Does the layout now; the painter must then draw with this same font, or the text is laid
        // out again.
        shaped.prepare(QTransform(), font);
        return *m_texts.insert(key, shaped);
    }

private:
    static constexpr qsizetype limit = 4096;
    struct Key
    {
        int fontSlot;
        int width;
        QString text;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.fontSlot, key.width, key.text);
        }
    };
    QHash<Key, QStaticText> m_texts;
};

ShapedTexts& shapedTexts()
{
    static ShapedTexts texts;
    return texts;
}

} // namespace

// A snapshot of the context's language: after a language change a new one is needed.
TileTexts TileTexts::of(const QWidget* context)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    return {l10n, MoneyFormatter::forLocale(l10n.locale())};
}

// The entry must fit its status: `reserved` dereferences the reservation, and the ticket states
// take the first ticket, so that list must not be empty.
TableTileFace TableTileFace::of(const FloorTable& entry,
                                bool showGuests,
                                qint64 nowMs,
                                const TileTexts& texts)
{
    TableTileFace face;
    face.tableId = entry.table.id;
    face.name = entry.table.name;
    face.status = entry.status;
    const AppLocalizations& l10n = texts.l10n;
    const bool turkish = l10n.isTurkish();
    switch (face.status) {
    case TableStatus::reserved:
        face.details = {entry.reservation->customerName,
                        guestCountText(entry.reservation->guestCount, turkish)};
        face.caption = l10n.pick(QStringLiteral("Rezerve"), QStringLiteral("Reserved"));
        face.value = l10n.locale().toString(
            QDateTime::fromMSecsSinceEpoch(entry.reservation->startsAt).time(), QStringLiteral("HH:mm"));
        break;
    case TableStatus::empty:
        face.details = {l10n.pick(QStringLiteral("Kapasite: "), QStringLiteral("Seats: ")) +
                        QString::number(entry.table.capacity)};
        face.caption = l10n.pick(QStringLiteral("Durum"), QStringLiteral("Status"));
        face.value = l10n.pick(QStringLiteral("Müsait"), QStringLiteral("Available"));
        break;
    case TableStatus::occupied:
    case TableStatus::billRequested: {
        // With several tickets, the guests, time and total are those of the first; the others show
        // only in the count below.
        const Ticket& ticket = entry.tickets.constFirst();
        if (showGuests)
            face.details.append(guestCountText(ticket.guestCount, turkish));
        const bool billed = face.status == TableStatus::billRequested;
        face.details.append(
            billed ? l10n.pick(QStringLiteral("Ödeme bekliyor"), QStringLiteral("Awaiting payment"))
                   : formatElapsed(ticket.openedAt, nowMs, turkish));
        face.caption = billed ? l10n.pick(QStringLiteral("Toplam"), QStringLiteral("Total"))
                              : l10n.pick(QStringLiteral("Sipariş"), QStringLiteral("Order"));
        face.value = texts.money.formatMoney(Money(ticket.total));
        break;
    }
    }
    // Uppercased by the locale's rules, because Turkish turns i into a dotted capital: "Sipariş"
    // becomes "SİPARİŞ".
    face.captionShown = l10n.locale().toUpper(face.caption);
    if (entry.tickets.size() > 1)
        face.ticketsNotice = QString::number(entry.tickets.size()) +
                             l10n.pick(QStringLiteral(" açık adisyon"), QStringLiteral(" open tickets"));
    return face;
}

TableStatusColors blendColors(const TableStatusColors& from, const TableStatusColors& to, qreal progress)
{
    // A finished change returns the target itself, free of any rounding from mixing.
    if (progress >= 1)
        return to;
    return {mixColours(from.fill, to.fill, progress), mixColours(from.border, to.border, progress),
            mixColours(from.foreground, to.foreground, progress)};
}

// The metrics are built from the fonts, so the class must declare the fonts before them: members
// are initialised in declaration order. `ratio` should be that of the surface painted on, since
// cards and icons are rendered for it.
TilePainter::TilePainter(qreal ratio)
    : nameFont(boldFont(TextStyle::titleMedium))
    , detailFont(textFont(TextStyle::bodySmall))
    , noticeFont(boldFont(TextStyle::labelMedium))
    , captionFont(textFont(TextStyle::labelSmall))
    , valueFont(boldFont(TextStyle::titleSmall))
    , nameMetrics(nameFont)
    , detailMetrics(detailFont)
    , noticeMetrics(noticeFont)
    , captionMetrics(captionFont)
    , valueMetrics(valueFont)
    , devicePixelRatio(ratio)
{
}

void TilePainter::paint(QPainter& painter,
                        const QRect& frame,
                        const TableTileFace& face,
                        const TableStatusColors& target,
                        const QColor& badge,
                        const QColor& onBadge,
                        bool focused,
                        const TileChange* change) const
{
    // Without a change the tile is drawn settled, in the target colours.
    const TableStatusColors colors =
        change ? blendColors(change->fromColors, target, change->progress) : target;
    const int width = frame.width();
    const int height = frame.height();
    painter.save();
    // From here on coordinates are relative to the tile's top left corner.
    painter.translate(frame.topLeft());
    const int pad = tilePadding;
    const int bottom = height - pad;
    const int dividerY = bottom - valueMetrics.height() - 8;
    const qreal borderWidth = focused ? 3 : 1.5;
    // Blended colours differ from step to step, so caching these cards would soon fill the 64
    // places with looks used once. They are drawn directly.
    if (change) {
        drawCard(painter, colors, frame.size(), borderWidth);
        drawDivider(painter, colors, width, dividerY);
    } else {
        painter.drawPixmap(0, 0,
                           tileCards().get(colors, frame.size(), borderWidth, dividerY, devicePixelRatio));
    }

    const int inner = width - 2 * pad;
    ShapedTexts& shaped = shapedTexts();
    painter.setFont(nameFont);
    painter.setPen(colors.foreground);
    // The point is the text's top left corner, not its baseline. The 28 keeps room for the 22 icon
    // and a gap.
    painter.drawStaticText(QPointF(pad, pad), shaped.get(0, nameFont, nameMetrics, face.name, inner - 28));
    painter.setOpacity(face.status == TableStatus::empty ? 0.5 : 1.0);
    painter.drawPixmap(width - pad - 22, pad,
                       iconPixmap(statusIcon(face.status), colors.foreground, 22, devicePixelRatio));
    painter.setOpacity(1.0);

    painter.setFont(detailFont);
    int y = pad + nameMetrics.height() + 6;
    for (const QString& line : face.details) {
        painter.drawStaticText(QPointF(pad, y), shaped.get(1, detailFont, detailMetrics, line, inner));
        y += detailMetrics.height() + 2;
    }
    if (!face.ticketsNotice.isEmpty()) {
        // The notice skips the text cache and is cut on each paint; the 12 is the pill's padding,
        // 6 on both sides.
        const QString text = noticeMetrics.elidedText(face.ticketsNotice, Qt::ElideRight, inner - 12);
        const QRectF pill(pad, y + 2, noticeMetrics.horizontalAdvance(text) + 12, noticeMetrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(onBadge);
        painter.setFont(noticeFont);
        painter.drawText(pill, Qt::AlignCenter, text);
    }

    painter.setPen(colors.foreground);
    // The value keeps its width (up to 60 %); the caption takes what is left.
    const int valueTop = bottom - valueMetrics.height();
    // Measuring and drawing both go through this, so they share one cached layout, already cut to
    // 60 % of the inner width.
    const auto valueText = [&](const QString& value) -> const QStaticText& {
        return shaped.get(3, valueFont, valueMetrics, value, inner * 3 / 5);
    };
    // Measured before the caption, whose room depends on it. With an inner width of 202, a value
    // 69.4 wide counts as 72 and leaves the caption 122.
    const int valueWidth = int(std::ceil(valueText(face.value).size().width())) + 2;
    const int captionWidth = inner - valueWidth - 8;
    painter.setFont(captionFont);
    // Centres the smaller caption on the value's line: heights of 14 and 20 put it 3 lower.
    painter.drawStaticText(QPointF(pad, valueTop + (valueMetrics.height() - captionMetrics.height()) / 2.0),
                           shaped.get(2, captionFont, captionMetrics, face.captionShown, captionWidth));
    painter.setFont(valueFont);
    const auto drawValue = [&](const QString& value, qreal opacity) {
        const QStaticText& text = valueText(value);
        painter.setOpacity(opacity);
        // Starts from the text's own width, so old and new values of different length both end at
        // the right padding.
        painter.drawStaticText(QPointF(width - pad - text.size().width(), valueTop), text);
    };
    // A changed value cross-fades: the old one fades out as the new one fades in.
    if (change && change->progress < 1 && change->fromValue != face.value) {
        // At a progress of 0.25 the old value has an opacity of 0.75 and the new one 0.25. An
        // unchanged value takes the other branch, as fading it over itself would make it look
        // paler midway.
        drawValue(change->fromValue, 1 - change->progress);
        drawValue(face.value, change->progress);
    } else {
        drawValue(face.value, 1);
    }
    // Also undoes the move, the opacity, the pen and the font, so the next tile starts from the
    // caller's state.
    painter.restore();
}
