/*
 * Builds and ends the cloud services as one group, owned through QObject parenthood and watched
 * through QPointers. start() works once; later changes go through restart(), which ends the old
 * group before build() reads a fresh context.
 */
#include "shell/CloudServicesBootstrap.h"

#include "channels/OnlineOrderService.h"
#include "shell/DeviceSettingsNotifier.h"

CloudServicesBootstrap::CloudServicesBootstrap(Parts parts, DeviceSettingsNotifier& device, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_device(device)
{
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, [this] {
        if (m_started)
            restart();
    });
}

// Ended here while the members still exist, because the refresh callback given to the services
// reads m_onlineOrders.
CloudServicesBootstrap::~CloudServicesBootstrap() { end(); }

void CloudServicesBootstrap::start()
{
    if (m_started)
        return;
    m_started = true;
    build();
}

void CloudServicesBootstrap::restart()
{
    end();
    if (m_started)
        build();
}

void CloudServicesBootstrap::build()
{
    CloudServicesContext context = m_parts.context();
    // A mode that is not set counts as hub.
    if (context.mode.value_or(DeviceMode::hub) != DeviceMode::hub)
        return;
    // The order service is created further down, so the pointer is looked up at each call; while
    // it is null a refresh does nothing.
    context.refreshOnlineOrders = [this] {
        if (m_onlineOrders)
            m_onlineOrders->requestRefresh();
    };
    auto* services = new CloudServices(std::move(context), this);
    // Cloud sync first: without a client there is no cloud, and nothing else is built.
    services->start();
    if (!services->cloudSync()) {
        delete services;
        return;
    }
    m_services = services;
    // Queued: the services are not ended inside their own call.
    connect(services, &CloudServices::credentialsDropped, this, &CloudServicesBootstrap::end,
            Qt::QueuedConnection);
    if (std::unique_ptr<OnlineOrderService> orders = m_parts.makeOnlineOrders()) {
        orders->setParent(this);
        m_onlineOrders = orders.release();
        m_onlineOrders->start();
    }
    emit servicesChanged();
}

void CloudServicesBootstrap::end()
{
    // Noted before the deletes, which clear both QPointers; ending twice therefore signals once.
    const bool running = m_services || m_onlineOrders;
    delete m_onlineOrders.data();
    delete m_services.data();
    if (running)
        emit servicesChanged();
}
