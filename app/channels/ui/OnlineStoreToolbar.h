#pragma once

// The store's switches on the delivery platforms for the header of the online orders page: close
// or reopen online orders everywhere, and busy mode with its extra minutes, with the online-order
// service's connection state beside them. Nothing on a device that does not run the service.
// Keys: "online-store-toggle", "online-store-busy", "online-service-state".
#include "channels/StoreStatus.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProviderContainer;
class QLabel;
class QPushButton;

class OnlineStoreToolbar final : public QWidget
{
    Q_OBJECT

public:
    OnlineStoreToolbar(ProviderContainer& container, QWidget* parent);

    // Icons without texts on the two switches (their texts become tooltips), for narrow places.
    void setCompact(bool compact);

private:
    void redraw();
    void showServiceState();
    QCoro::Task<void> fetch();
    QCoro::Task<void> toggleOnlineOrders();
    QCoro::Task<void> busyModeDialog();
    // Sends one change and reports it; true when the cloud took it.
    QCoro::Task<void> apply(QString successText, std::optional<bool> open, std::optional<int> busyMinutes);

    ProviderContainer& m_container;
    std::optional<StoreStatus> m_status;
    bool m_loading = true;
    bool m_applying = false;
    bool m_compact = false;
    QPushButton* m_toggle;
    QPushButton* m_busy;
    QLabel* m_state;
};
