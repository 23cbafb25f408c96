#pragma once

#include <QWidget>

#include <memory>

class ConnectionModeNotifier;
class DeviceSettingsNotifier;
class ProviderContainer;
class QVBoxLayout;
class SyncStatusFeed;

// What the selector uses: the chosen path, the sync engine's status (none where no engine
// runs) and the device's role.
struct ConnectionPathServices
{
    ConnectionModeNotifier& mode;
    std::shared_ptr<SyncStatusFeed> feed;
    DeviceSettingsNotifier& device;

    [[nodiscard]] static ConnectionPathServices from(ProviderContainer& container);
};

// How this device reaches the main register: the automatic, internet and local-network choice
// (key "connection-mode", its segments "connection-mode-AUTO", "-CLOUD", "-LAN"), the route of the
// last pass (key "connection-route") and, unless the choice is the local network, whether the
// internet path is ready (key "connection-readiness"). Empty on the main register.
class ConnectionPathSelector final : public QWidget
{
    Q_OBJECT

public:
    ConnectionPathSelector(ConnectionPathServices services, QWidget* parent = nullptr);

private:
    void showState();

    ConnectionModeNotifier& m_mode;
    std::shared_ptr<SyncStatusFeed> m_feed;
    QVBoxLayout* m_layout = nullptr;
};
