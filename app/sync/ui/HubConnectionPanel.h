#pragma once

#include "core/enums/DeviceMode.h"
#include "sync/ui/ConnectionPathSelector.h"
#include "sync/ui/HubPairingForm.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class Preferences;
class ProviderContainer;
class QVBoxLayout;
class SyncStatusFeed;

// What "Pair Again" uses: the pairing, and the root's reload once paired.
struct PairAgainServices
{
    PairingServices pairing;
    std::function<QCoro::Task<bool>()> reloadApp;

    [[nodiscard]] static PairAgainServices from(ProviderContainer& container);
};

// What the page uses: the stored pairing, the sync engine's status, the connection path and
// "Pair Again".
struct HubConnectionServices
{
    Preferences& prefs;
    ConnectionPathServices path;
    PairAgainServices pairAgain;

    [[nodiscard]] static HubConnectionServices from(ProviderContainer& container);
};

// The "Hub & Devices" page of a terminal or waiter device: the connected main register, the
// changes waiting to be sent and the last sync, the connection path, and a warning when this
// device's clock is 30 s or more off the hub's; with "Sync Now" and "Pair Again".
// Keys: "sync-now", "pair-again", "hub-connection", "hub-connection-state", "pending-changes",
// "last-sync", "clock-drift".
class HubConnectionPanel final : public QWidget
{
    Q_OBJECT

public:
    HubConnectionPanel(HubConnectionServices services, QWidget* parent = nullptr);

private:
    void showState();
    QCoro::Task<void> pairAgain();

    HubConnectionServices m_services;
    std::shared_ptr<SyncStatusFeed> m_feed;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
};

// Opens "Pair Again": the pairing form in a side panel; after a pairing the panel closes and the
// application reloads with the new main register's data.
QCoro::Task<void> pairAgain(QWidget* context, PairAgainServices services, DeviceMode mode);
