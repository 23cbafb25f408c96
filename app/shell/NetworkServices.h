#pragma once

#include "shell/BackgroundService.h"

#include <QObject>

#include <memory>

class DeviceSettingsNotifier;
class HubRuntime;

// The device's network side, started when the login page or the signed-in shell is first shown:
// on the main register the hub runtime, switched on and off with the device mode, so a device
// that stops being the main register frees the hub's ports at once.
class NetworkServices final : public QObject, public BackgroundService
{
    Q_OBJECT

public:
    NetworkServices(std::shared_ptr<HubRuntime> hub,
                    DeviceSettingsNotifier& device,
                    QObject* parent = nullptr);
    ~NetworkServices() override;

    void start() override;
    [[nodiscard]] bool isStarted() const { return m_started; }

private:
    void followDeviceMode();

    std::shared_ptr<HubRuntime> m_hub;
    DeviceSettingsNotifier& m_device;
    bool m_started = false;
};
