#include "pos/ui/TableTileFace.h"

#include "core/money/MoneyFormatter.h"
#include "pos/FloorStatus.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/TextStyle.h"

#include <QDateTime>
#include <QPainter>

namespace {

AppIcon statusIcon(TableStatus status)
{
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

QColor blend(const QColor& from, const QColor& to, qreal progress)
{
    const auto mix = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

TileTexts TileTexts::of(const QWidget* context)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    return {l10n, MoneyFormatter::forLocale(l10n.locale())};
}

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
    if (entry.tickets.size() > 1)
        face.ticketsNotice = QString::number(entry.tickets.size()) +
                             l10n.pick(QStringLiteral(" açık adisyon"), QStringLiteral(" open tickets"));
    return face;
}

TableStatusColors blendColors(const TableStatusColors& from, const TableStatusColors& to, qreal progress)
{
    if (progress >= 1)
        return to;
    return {blend(from.fill, to.fill, progress), blend(from.border, to.border, progress),
            blend(from.foreground, to.foreground, progress)};
}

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
    const TableStatusColors colors =
        change ? blendColors(change->fromColors, target, change->progress) : target;
    const int width = frame.width();
    const int height = frame.height();
    painter.save();
    painter.translate(frame.topLeft());
    painter.setPen(QPen(colors.border, focused ? 3 : 1.5));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(QRectF(0.75, 0.75, width - 1.5, height - 1.5), 16, 16);

    const int pad = 14;
    const int inner = width - 2 * pad;
    painter.setFont(nameFont);
    painter.setPen(colors.foreground);
    painter.drawText(QRect(pad, pad, inner - 28, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(face.name, Qt::ElideRight, inner - 28));
    painter.setOpacity(face.status == TableStatus::empty ? 0.5 : 1.0);
    painter.drawPixmap(width - pad - 22, pad,
                       iconPixmap(statusIcon(face.status), colors.foreground, 22, devicePixelRatio));
    painter.setOpacity(1.0);

    painter.setFont(detailFont);
    int y = pad + nameMetrics.height() + 6;
    for (const QString& line : face.details) {
        painter.drawText(QRect(pad, y, inner, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(line, Qt::ElideRight, inner));
        y += detailMetrics.height() + 2;
    }
    if (!face.ticketsNotice.isEmpty()) {
        const QString text = noticeMetrics.elidedText(face.ticketsNotice, Qt::ElideRight, inner - 12);
        const QRectF pill(pad, y + 2, noticeMetrics.horizontalAdvance(text) + 12, noticeMetrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(onBadge);
        painter.setFont(noticeFont);
        painter.drawText(pill, Qt::AlignCenter, text);
    }

    const int bottom = height - pad;
    const int dividerY = bottom - valueMetrics.height() - 8;
    painter.setPen(QPen(colors.border, 1));
    painter.drawLine(QPointF(pad, dividerY), QPointF(width - pad, dividerY));
    painter.setPen(colors.foreground);
    // The value keeps its width (up to 60 %); the caption takes what is left.
    const int valueWidth = std::min(valueMetrics.horizontalAdvance(face.value) + 2, inner * 3 / 5);
    const int captionWidth = inner - valueWidth - 8;
    painter.setFont(captionFont);
    painter.drawText(QRect(pad, bottom - valueMetrics.height(), captionWidth, valueMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(face.caption.toUpper(), Qt::ElideRight, captionWidth));
    painter.setFont(valueFont);
    const auto drawValue = [&](const QString& value, qreal opacity) {
        const int shown = std::min(valueMetrics.horizontalAdvance(value) + 2, inner * 3 / 5);
        painter.setOpacity(opacity);
        painter.drawText(
            QRect(width - pad - shown, bottom - valueMetrics.height(), shown, valueMetrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, valueMetrics.elidedText(value, Qt::ElideRight, shown));
    };
    // A changed value cross-fades: the old one fades out as the new one fades in.
    if (change && change->progress < 1 && change->fromValue != face.value) {
        drawValue(change->fromValue, 1 - change->progress);
        drawValue(face.value, change->progress);
    } else {
        drawValue(face.value, 1);
    }
    painter.restore();
}
