#pragma once

// The floor's compact list of the online orders still in play (not rejected, delivered or
// cancelled): the title, the store's switches, an amber count of the new orders, compact cards
// that open an order's detail, and "View all orders" to the online orders page. It follows the
// orders' live query and rebuilds only the cards whose order changed.
// Keys: "online-panel", "online-panel-badge", "online-panel-all".
#include "channels/OnlineOrderRepository.h"

#include <QFrame>
#include <QHash>

#include <functional>

class EmptyState;
class OnlineOrderCard;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QVBoxLayout;

struct OnlineOrdersPanelServices
{
    OnlineOrderRepository* orders = nullptr;
    // The store's switches for the header; unset leaves them out.
    std::function<QWidget*(QWidget* parent)> storeToolbar;
    // Opens the order's detail over `context`.
    std::function<void(QWidget* context, const QString& orderId)> openOrder;

    [[nodiscard]] static OnlineOrdersPanelServices from(ProviderContainer& container);
};

class OnlineOrdersPanel final : public QFrame
{
    Q_OBJECT

public:
    OnlineOrdersPanel(OnlineOrdersPanelServices services, QWidget* parent);

    // The cards shown, top to bottom.
    [[nodiscard]] QList<OnlineOrderCard*> cards() const;

signals:
    // The panel asks the router for this location.
    void navigating(const QString& location);

private:
    struct Shown
    {
        OnlineOrderEntry entry;
        OnlineOrderCard* card = nullptr;
    };

    void showEntries(const QList<OnlineOrderEntry>& entries);
    [[nodiscard]] OnlineOrderCard* cardFor(const OnlineOrderEntry& entry);

    OnlineOrdersPanelServices m_services;
    QLabel* m_badge;
    EmptyState* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QHash<QString, Shown> m_shown;
    QList<OnlineOrderCard*> m_order;
};
