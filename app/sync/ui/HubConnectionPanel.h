#pragma once

#include "core/enums/DeviceMode.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class ProviderContainer;
class QVBoxLayout;
class SyncStatusFeed;

// The "Hub & Devices" page of a terminal or waiter device: the connected main register, the
// changes waiting to be sent and the last sync, the connection path, and a warning when this
// device's clock is 30 s or more off the hub's; with "Sync Now" and "Pair Again".
// Keys: "sync-now", "pair-again", "hub-connection", "hub-connection-state", "pending-changes",
// "last-sync", "clock-drift".
class HubConnectionPanel final : public QWidget
{
    Q_OBJECT

public:
    HubConnectionPanel(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showState();
    QCoro::Task<void> pairAgain();

    ProviderContainer& m_container;
    std::shared_ptr<SyncStatusFeed> m_feed;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
};

// Opens "Pair Again": the pairing form in a side panel; after a pairing the panel closes and the
// application reloads with the new main register's data.
QCoro::Task<void> pairAgain(QWidget* context, ProviderContainer& container, DeviceMode mode);
