#include "shell/NetworkServices.h"

#include "shell/DeviceSettingsNotifier.h"
#include "sync/hub/HubRuntime.h"

NetworkServices::NetworkServices(std::shared_ptr<HubRuntime> hub,
                                 DeviceSettingsNotifier& device,
                                 QObject* parent)
    : QObject(parent)
    , m_hub(std::move(hub))
    , m_device(device)
{
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, [this] {
        if (m_started)
            followDeviceMode();
    });
}

NetworkServices::~NetworkServices() { m_hub->stop(); }

void NetworkServices::start()
{
    if (m_started)
        return;
    m_started = true;
    followDeviceMode();
}

void NetworkServices::followDeviceMode()
{
    if (m_device.deviceMode() == DeviceMode::hub)
        m_hub->start();
    else
        m_hub->stop();
}
