/*
 * Renders one online order as a card and reports clicks with the order's id. The constructor does
 * all the work: it reads the entry once, lays out a top row, the texts and a bottom row, and keeps
 * only the id. A card therefore does not follow later changes of its order and has to be built
 * again to show them. The compact form shortens the texts and leaves the height free.
 */
#include "channels/ui/OnlineOrderCard.h"

#include "channels/ui/OrderStatusStyle.h"
#include "core/money/MoneyFormatter.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Makes a 16-pixel icon whose meaning is given only by its tooltip. The pixmap is drawn for the
// parent's pixel ratio so that it stays sharp on scaled screens.
QLabel* iconMark(AppIcon icon, const QColor& colour, const QString& tip, QWidget* parent)
{
    auto* mark = new QLabel(parent);
    mark->setPixmap(iconPixmap(icon, colour, 16, parent->devicePixelRatioF()));
    mark->setToolTip(tip);
    return mark;
}

} // namespace

OnlineOrderCard::OnlineOrderCard(const OnlineOrderEntry& entry, bool compact, QWidget* parent)
    : QFrame(parent)
    , m_orderId(entry.order.id())
{
    const OnlineOrderMessage& order = entry.order;
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    setObjectName(QStringLiteral("online-order-") + order.externalId());
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    // Only a received order counts as new. It gets a 1.5-pixel amber border; with any other status
    // the border is 1 pixel in the theme's outline colour.
    const bool fresh = order.status() == onlineStatus::received;
    // Selecting by object name keeps the border off the labels inside, which are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#%1 { border: %2px solid %3; border-radius: 12px; }")
                      .arg(objectName(), fresh ? QStringLiteral("1.5") : QStringLiteral("1"),
                           (fresh ? QColor(0xF5, 0x9E, 0x0B) : theme.outlineVariant()).name()));
    // Full cards share one height whatever their content; compact ones take the height their
    // content needs.
    if (!compact)
        setFixedHeight(150);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = makeLabel(orderTitle(order), TextStyle::titleSmall, this, 700);
    title->setObjectName(QStringLiteral("online-order-title"));
    title->setMinimumWidth(40);
    // The title's own width is ignored, so a long one gives way to the cloud mark and the time,
    // down to the 40 pixels set above.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    if (entry.order.pendingActionCount() > 0)
        top->addWidget(iconMark(AppIcon::cloud, theme.outline(),
                                l10n.pick(QStringLiteral("Buluta gönderilmeyi bekliyor"),
                                          QStringLiteral("Waiting to be sent to the cloud")),
                                this));
    // The stored time is in milliseconds since the epoch and is shown in the device's time zone:
    // 3,600,000 reads 01:00 in UTC and 04:00 three hours east of it. An order without a time
    // leaves the place empty.
    if (const std::optional<qint64> placed = order.placedAt())
        top->addWidget(makeLabel(
            l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(*placed).time(), QStringLiteral("HH:mm")),
            TextStyle::bodySmall, this));
    layout->addLayout(top);

    auto* items = makeLabel(orderItemsSummary(order), TextStyle::bodySmall, this);
    items->setWordWrap(true);
    items->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).muted.name()));
    // Caps the text at two lines when compact and four otherwise; with a line spacing of 15 that
    // is 30 or 60 pixels.
    items->setMaximumHeight(items->fontMetrics().lineSpacing() * (compact ? 2 : 4));
    items->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(items);

    // The pickup word is attached to the customer's name, so this line, pickup word included,
    // appears only on a full card whose order has a name.
    if (!compact && order.customerName()) {
        QString customer = *order.customerName();
        if (order.isPickup())
            customer += QStringLiteral(" · ") + l10n.pick(QStringLiteral("Gel-al"), QStringLiteral("Pickup"));
        auto* name = makeLabel(customer, TextStyle::bodySmall, this);
        name->setWordWrap(true);
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(name);
    }
    // Takes up the spare height, which keeps the status and total at the bottom edge of a
    // fixed-height card.
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(new OrderStatusChip(order.status(), this));
    // Independent of the mark after it, so a card can show both. This one is about the platform.
    if (order.platformError())
        bottom->addWidget(iconMark(AppIcon::warning, theme.error(),
                                   l10n.pick(QStringLiteral("Platforma iletilemedi"),
                                             QStringLiteral("Could not reach the platform")),
                                   this));
    // Failed actions and the attention flag share a single mark; either is enough, and both
    // together still give one.
    if (entry.failedActionCount > 0 || entry.needsAttention)
        bottom->addWidget(iconMark(
            AppIcon::error, theme.error(),
            l10n.pick(QStringLiteral("İlgilenilmesi gerekiyor"), QStringLiteral("Needs attention")), this));
    bottom->addStretch();
    bottom->addWidget(makeLabel(MoneyFormatter::forLocale(l10n.locale()).formatMoney(Money(order.total())),
                                TextStyle::titleSmall, this, 700));
    layout->addLayout(bottom);
}

void OnlineOrderCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card does not count, so a press can be cancelled by dragging away. The
    // id is sent rather than the entry, leaving the receiver to look up the order's current state.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_orderId);
    QFrame::mouseReleaseEvent(event);
}
