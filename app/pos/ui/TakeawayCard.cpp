/*
 * Builds one takeaway tile as a column of elided labels and paints its rounded background itself.
 * Texts and the elapsed time are fixed at construction from the ticket and `nowMs`, so a change
 * shows only on a newly built card, while the background colours are looked up at each paint.
 */
#include "pos/ui/TakeawayCard.h"

#include "core/money/MoneyFormatter.h"
#include "pos/FloorStatus.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TakeawayCard::TakeawayCard(const Ticket& ticket, qint64 nowMs, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("takeaway-") + ticket.id);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QColor text = AppColors::of(parent).forStatus(TableStatus::occupied).foreground;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(4);
    auto add = [&](const QString& line, TextStyle style, int weight, const QString& key = {}) {
        auto* label = new ElidedLabel(line, this);
        applyTextStyle(label, style, weight);
        setTextColor(label, text);
        if (!key.isEmpty())
            label->setObjectName(key);
        column->addWidget(label);
    };
    add(ticket.ticketNo, TextStyle::titleMedium, QFont::Bold);
    add(formatElapsed(ticket.openedAt, nowMs, l10n.isTurkish()), TextStyle::bodySmall, -1);
    QStringList who;
    // Absent and empty parts are skipped, so the separator stands only between two values; with
    // neither, no line is added.
    for (const std::optional<QString>& part : {ticket.deliveryName, ticket.deliveryPhone}) {
        if (part && !part->isEmpty())
            who.append(*part);
    }
    if (!who.isEmpty())
        add(who.join(QStringLiteral(" · ")), TextStyle::bodyMedium, QFont::DemiBold,
            QStringLiteral("takeaway-delivery-") + ticket.id);
    if (ticket.deliveryAddress && !ticket.deliveryAddress->isEmpty())
        add(*ticket.deliveryAddress, TextStyle::bodySmall, -1);
    // The stretch takes the spare height, keeping the total at the bottom edge whatever lines
    // stand above it.
    column->addStretch(1);
    add(MoneyFormatter::forLocale(l10n.locale()).formatMoney(Money(ticket.total)), TextStyle::titleSmall,
        QFont::Bold);
}

void TakeawayCard::paintEvent(QPaintEvent*)
{
    const TableStatusColors& colors = AppColors::of(this).forStatus(TableStatus::occupied);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1.5));
    painter.setBrush(colors.fill);
    // The inset is half the 1.5 pen, which is drawn centred on the path; without it the outer half
    // of the border would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
}

void TakeawayCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the card drops the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    // This still runs on the card after clicked(), so a slot must not delete the card directly.
    QFrame::mouseReleaseEvent(event);
}
