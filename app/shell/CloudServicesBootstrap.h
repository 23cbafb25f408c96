#pragma once

// Brings the main register's cloud-facing services up once the signed-in shell shows: cloud
// sync, the online orders, the relay mailbox reader and the realtime channel, in that order and
// without waiting for one another. They exist only in hub mode with "cloud.url" and a stored
// cloud token; on any other device this does nothing. A change of the device mode or of the
// cloud settings ends them and builds them again from the new values.
#include "channels/OnlineOrderService.h"
#include "shell/BackgroundService.h"
#include "sync/cloud/CloudServices.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DeviceSettingsNotifier;

class CloudServicesBootstrap final : public QObject, public BackgroundService
{
    Q_OBJECT
public:
    struct Parts
    {
        // What the services are built from, read at each build.
        std::function<CloudServicesContext()> context;
        // The online-order service for the current settings; null without a cloud.
        std::function<std::unique_ptr<OnlineOrderService>()> makeOnlineOrders;
    };

    CloudServicesBootstrap(Parts parts, DeviceSettingsNotifier& device, QObject* parent = nullptr);
    ~CloudServicesBootstrap() override;

    void start() override;
    // Ends the running services and builds them again (after the cloud settings changed).
    void restart();

    // Null while they do not run.
    [[nodiscard]] CloudServices* services() const { return m_services; }
    [[nodiscard]] OnlineOrderService* onlineOrders() const { return m_onlineOrders; }

signals:
    // The services were built or ended.
    void servicesChanged();

private:
    void build();
    void end();

    Parts m_parts;
    DeviceSettingsNotifier& m_device;
    QPointer<CloudServices> m_services;
    QPointer<OnlineOrderService> m_onlineOrders;
    bool m_started = false;
};
