/*
 * Keeps a column of cards in step with the orders' live query. Each delivery goes to
 * showEntries(), which skips finished orders and asks cardFor() for a card per remaining order.
 * cardFor() hands back the card already shown if it would look the same, and a new one otherwise.
 * m_shown maps order ids to cards with the entry they were drawn from, while m_order holds the
 * cards in display order; the two are updated together. Opening an order and building the store's
 * switches are left to callbacks, so the panel needs just the repository to work.
 */
#include "channels/ui/OnlineOrdersPanel.h"

#include "channels/ui/OnlineOrderCard.h"
#include "channels/ui/OnlineOrderDetailPane.h"
#include "channels/ui/OnlineStoreToolbar.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

const QString allOrdersPath = QStringLiteral("/online");

// A card shows these and nothing else: an entry equal in them draws the same card.
bool drawsTheSame(const OnlineOrderEntry& a, const OnlineOrderEntry& b)
{
    // If the card starts to show anything else, add it here, or a change in it will leave the old
    // card standing.
    return a.order.payload() == b.order.payload() &&
           a.order.pendingActionCount() == b.order.pendingActionCount() &&
           a.failedActionCount == b.failedActionCount && a.needsAttention == b.needsAttention;
}

} // namespace

OnlineOrdersPanelServices OnlineOrdersPanelServices::from(ProviderContainer& container)
{
    // The callbacks hold the container by reference and the repository by pointer, so the
    // container must outlive the panel that uses them.
    OnlineOrdersPanelServices services;
    services.orders = &container.read(onlineOrderRepositoryProvider);
    services.storeToolbar = [&container](QWidget* parent) {
        auto* toolbar = new OnlineStoreToolbar(container, parent);
        toolbar->setCompact(true);
        return toolbar;
    };
    services.openOrder = [&container](QWidget* context, const QString& orderId) {
        openOnlineOrderDetail(context, container, orderId);
    };
    return services;
}

// services.orders must be set, since it is used without a test at the end. Both callbacks may be
// empty.
OnlineOrdersPanel::OnlineOrdersPanel(OnlineOrdersPanelServices services, QWidget* parent)
    : QFrame(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("online-panel"));
    setProperty("card", true);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 8);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new ElidedLabel(
        l10n.pick(QStringLiteral("Online Siparişler"), QStringLiteral("Online Orders")), this);
    applyTextStyle(title, TextStyle::titleMedium, QFont::Bold);
    header->addWidget(title, 1);
    m_badge = makeLabel(QString(), TextStyle::labelMedium, this, QFont::Bold);
    // The style sheet below selects by this name, so the two have to change together.
    m_badge->setObjectName(QStringLiteral("online-panel-badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(24);
    m_badge->setStyleSheet(QStringLiteral("QLabel#online-panel-badge { background: #F59E0B; color: white; "
                                          "border-radius: 11px; padding: 2px 8px; }"));
    m_badge->hide();
    header->addWidget(m_badge);
    layout->addLayout(header);
    if (m_services.storeToolbar)
        layout->addWidget(m_services.storeToolbar(this));

    m_empty =
        new EmptyState(AppIcon::inbox, l10n.pick(QStringLiteral("Sipariş yok"), QStringLiteral("No orders")),
                       std::nullopt, nullptr, this);
    // The empty state and the scroll area share the same place: both stretch, and showEntries()
    // shows one and hides the other. Until the first delivery the empty state is visible.
    layout->addWidget(m_empty, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QWidget#online-panel-cards { background: transparent; }"));
    auto* cards = new QWidget(m_scroll);
    cards->setObjectName(QStringLiteral("online-panel-cards"));
    cards->setAutoFillBackground(false);
    m_list = new QVBoxLayout(cards);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    // The stretch takes the spare height, so a few cards stay at the top at their own size.
    m_list->addStretch();
    m_scroll->setWidget(cards);
    m_scroll->hide();
    layout->addWidget(m_scroll, 1);

    layout->addWidget(makeDivider(this));
    auto* all = new QPushButton(
        l10n.pick(QStringLiteral("Tüm siparişleri gör"), QStringLiteral("View all orders")), this);
    all->setObjectName(QStringLiteral("online-panel-all"));
    all->setProperty("variant", QStringLiteral("text"));
    connect(all, &QPushButton::clicked, this, [this] {
        // Emitted before the router moves, and also when no router is found.
        emit navigating(allOrdersPath);
        if (AppRouter* router = AppRouter::of(this))
            router->go(allOrdersPath);
    });
    layout->addWidget(all, 0, Qt::AlignHCenter);

    // Comes last because showEntries() uses the badge, the list, the empty state and the scroll
    // area.
    m_services.orders->watchOnlineOrders(
        this, [this](const QList<OnlineOrderEntry>& entries) { showEntries(entries); });
}

QList<OnlineOrderCard*> OnlineOrdersPanel::cards() const { return m_order; }

OnlineOrderCard* OnlineOrdersPanel::cardFor(const OnlineOrderEntry& entry)
{
    const QString id = entry.order.id();
    auto shown = m_shown.find(id);
    if (shown != m_shown.end() && drawsTheSame(shown->entry, entry))
        return shown->card;
    // deleteLater() keeps the old card in memory while the new one is made, so their addresses
    // differ. showEntries() compares pointers to see whether the list has changed; a new card at
    // the old address would go unnoticed and not be laid out.
    if (shown != m_shown.end())
        shown->card->deleteLater();
    auto* card = new OnlineOrderCard(entry, true, m_list->parentWidget());
    connect(card, &OnlineOrderCard::clicked, this, [this](const QString& orderId) {
        if (m_services.openOrder)
            m_services.openOrder(this, orderId);
    });
    // Inserting under an id already present replaces its entry and card.
    m_shown.insert(id, Shown{entry, card});
    return card;
}

// Example: A, B and C are shown, then B changes and C is delivered. A keeps its card, B gets a new
// one, C's card is deleted, and the list is laid out again as A, B.
void OnlineOrdersPanel::showEntries(const QList<OnlineOrderEntry>& entries)
{
    QList<OnlineOrderCard*> order;
    QSet<QString> kept;
    int fresh = 0;
    for (const OnlineOrderEntry& entry : entries) {
        const QString status = entry.order.status();
        if (isFinishedStatus(status))
            continue;
        if (status == onlineStatus::received)
            ++fresh;
        kept.insert(entry.order.id());
        order.append(cardFor(entry));
    }
    // Drops the cards of orders that are finished or no longer delivered. erase() returns the next
    // position, so the loop advances by itself in that branch only.
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (kept.contains(shown.key())) {
            ++shown;
            continue;
        }
        shown->card->deleteLater();
        shown = m_shown.erase(shown);
    }
    // True when a card was added, removed, replaced or moved; otherwise the layout is left alone.
    if (order != m_order) {
        // Cards stay; only their places in the list change.
        while (m_list->count() > 0)
            delete m_list->takeAt(0);
        for (OnlineOrderCard* card : std::as_const(order))
            m_list->addWidget(card);
        m_list->addStretch();
        m_order = order;
    }
    m_badge->setText(QString::number(fresh));
    m_badge->setVisible(fresh > 0);
    m_empty->setVisible(m_order.isEmpty());
    m_scroll->setVisible(!m_order.isEmpty());
}
