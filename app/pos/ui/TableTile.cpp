/*
 * Turns one floor entry into a few ready strings and paints them as a card. The constructor
 * chooses the detail lines, the caption and the value by status; paintEvent reads only those
 * strings, the name and the status. Painting works from two ends: the name, details and ticket
 * notice run down from the top, while the value line and its divider are placed from the bottom.
 * The strings are not refreshed later, so the elapsed time stands at the `nowMs` given and a newer
 * one takes a new tile.
 */
#include "pos/ui/TableTile.h"

#include "core/money/MoneyFormatter.h"
#include "pos/FloorStatus.h"
#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace {

AppIcon statusIcon(TableStatus status)
{
    // `reserved` falls out of the switch to the hourglass below.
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

} // namespace

// The entry must match its status: a reserved one needs its reservation, and an occupied or
// bill-requested one needs a ticket, because the branches below dereference them directly.
TableTile::TableTile(const FloorTable& entry, bool showGuests, qint64 nowMs, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(entry.table.name)
    , m_status(entry.status)
{
    setObjectName(QStringLiteral("table-") + entry.table.name);
    setCursor(Qt::PointingHandCursor);
    // The height stays at the size hint's 168, while a layout may vary the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const bool turkish = l10n.isTurkish();
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const std::optional<Ticket> ticket = entry.ticket();
    switch (m_status) {
    case TableStatus::reserved:
        m_details = {entry.reservation->customerName, guestCountText(entry.reservation->guestCount, turkish)};
        m_caption = l10n.pick(QStringLiteral("Rezerve"), QStringLiteral("Reserved"));
        // The start is held in milliseconds since the epoch and is shown as local time of day on
        // this device.
        m_value = l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(entry.reservation->startsAt).time(),
                                         QStringLiteral("HH:mm"));
        break;
    case TableStatus::empty:
        m_details = {l10n.pick(QStringLiteral("Kapasite: "), QStringLiteral("Seats: ")) +
                     QString::number(entry.table.capacity)};
        m_caption = l10n.pick(QStringLiteral("Durum"), QStringLiteral("Status"));
        m_value = l10n.pick(QStringLiteral("Müsait"), QStringLiteral("Available"));
        break;
    case TableStatus::occupied:
    case TableStatus::billRequested:
        if (showGuests)
            m_details.append(guestCountText(ticket->guestCount, turkish));
        // Once the bill is requested, the waiting notice takes the place of the time since
        // opening.
        m_details.append(m_status == TableStatus::billRequested
                             ? l10n.pick(QStringLiteral("Ödeme bekliyor"), QStringLiteral("Awaiting payment"))
                             : formatElapsed(ticket->openedAt, nowMs, turkish));
        m_caption = m_status == TableStatus::billRequested
                        ? l10n.pick(QStringLiteral("Toplam"), QStringLiteral("Total"))
                        : l10n.pick(QStringLiteral("Sipariş"), QStringLiteral("Order"));
        m_value = money.formatMoney(Money(ticket->total));
        break;
    }
    // The notice counts all open tickets, yet the guests, the time and the amount above come from
    // the one that entry.ticket() returns; the value is not a sum.
    if (entry.tickets.size() > 1)
        m_ticketsNotice = QString::number(entry.tickets.size()) +
                          l10n.pick(QStringLiteral(" açık adisyon"), QStringLiteral(" open tickets"));
    // The button's own text is never set here, so the name is given to assistive tools explicitly.
    setAccessibleName(m_name);
}

void TableTile::paintEvent(QPaintEvent*)
{
    const TableStatusColors& colors = AppColors::of(this).forStatus(m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(colors.border, hasFocus() ? 3 : 1.5));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(frame, 16, 16);

    const int pad = 14;
    // The width between the paddings: 202 for a tile 230 wide.
    const int inner = width() - 2 * pad;
    QFont nameFont = textFont(TextStyle::titleMedium);
    nameFont.setWeight(QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(colors.foreground);
    const QFontMetrics nameMetrics(nameFont);
    // The 28 left free holds the 22 icon and a gap of 6, so a long name ends before the icon.
    const QString name = nameMetrics.elidedText(m_name, Qt::ElideRight, inner - 28);
    painter.drawText(QRect(pad, pad, inner - 28, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    // Dims just the icon of an empty table; the opacity has to go back to 1 before the details are
    // drawn.
    painter.setOpacity(m_status == TableStatus::empty ? 0.5 : 1.0);
    painter.drawPixmap(width() - pad - 22, pad,
                       iconPixmap(statusIcon(m_status), colors.foreground, 22, devicePixelRatioF()));
    painter.setOpacity(1.0);

    const QFont detailFont = textFont(TextStyle::bodySmall);
    const QFontMetrics detailMetrics(detailFont);
    painter.setFont(detailFont);
    // `y` is the running top of the next line and, after the loop, the place of the ticket notice,
    // which therefore moves up when there are fewer details.
    int y = pad + nameMetrics.height() + 6;
    for (const QString& line : m_details) {
        painter.drawText(QRect(pad, y, inner, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(line, Qt::ElideRight, inner));
        y += detailMetrics.height() + 2;
    }
    if (!m_ticketsNotice.isEmpty()) {
        QFont noticeFont = textFont(TextStyle::labelMedium);
        noticeFont.setWeight(QFont::Bold);
        const QFontMetrics noticeMetrics(noticeFont);
        // The text is cut to 12 less than the inner width because the badge adds 6 on both sides;
        // the badge thus stays within the paddings.
        const QString text = noticeMetrics.elidedText(m_ticketsNotice, Qt::ElideRight, inner - 12);
        const QRectF badge(pad, y + 2, noticeMetrics.horizontalAdvance(text) + 12,
                           noticeMetrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::of(this).error());
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setPen(AppTheme::of(this).onError());
        painter.setFont(noticeFont);
        painter.drawText(badge, Qt::AlignCenter, text);
    }

    const QFont captionFont = textFont(TextStyle::labelSmall);
    QFont valueFont = textFont(TextStyle::titleSmall);
    valueFont.setWeight(QFont::Bold);
    const QFontMetrics captionMetrics(captionFont);
    const QFontMetrics valueMetrics(valueFont);
    const int bottom = height() - pad;
    // Measured up from the bottom, so the divider does not depend on the number of details. At a
    // height of 168 and a value line of 20, the bottom is 154 and the divider lies at 126.
    const int dividerY = bottom - valueMetrics.height() - 8;
    painter.setPen(QPen(colors.border, 1));
    painter.drawLine(QPointF(pad, dividerY), QPointF(width() - pad, dividerY));
    painter.setPen(colors.foreground);
    // The value keeps its width (up to 60 %); the caption takes what is left.
    const int valueWidth = std::min(valueMetrics.horizontalAdvance(m_value) + 2, inner * 3 / 5);
    // With an inner width of 202, a value measured at 70 takes 72 and leaves 122 for the caption.
    // A very long value stops at 121 and leaves 73.
    const int captionWidth = inner - valueWidth - 8;
    painter.setFont(captionFont);
    painter.drawText(QRect(pad, bottom - valueMetrics.height(), captionWidth, valueMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(m_caption.toUpper(), Qt::ElideRight, captionWidth));
    painter.setFont(valueFont);
    painter.drawText(
        QRect(width() - pad - valueWidth, bottom - valueMetrics.height(), valueWidth, valueMetrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, valueMetrics.elidedText(m_value, Qt::ElideRight, valueWidth));
}
