#pragma once

#include "backoffice/ExchangeRateScheduler.h"

#include <QObject>

#include <chrono>
#include <memory>

class CurrencyService;
class DeviceSettingsNotifier;

// Runs the exchange-rate scheduler for as long as the application scope lives, on every device
// but a waiter device; a change of the device mode stops the running scheduler and applies the
// rule again.
class ExchangeRateSchedulerHost final : public QObject
{
    Q_OBJECT

public:
    ExchangeRateSchedulerHost(DeviceSettingsNotifier& device,
                              CurrencyService& service,
                              std::chrono::milliseconds firstDelay = ExchangeRateScheduler::defaultFirstDelay,
                              std::chrono::milliseconds interval = ExchangeRateScheduler::defaultInterval,
                              QObject* parent = nullptr);
    ~ExchangeRateSchedulerHost() override;

    // The running scheduler, none on a waiter device.
    [[nodiscard]] ExchangeRateScheduler* scheduler() const { return m_scheduler.get(); }

private:
    void follow();

    DeviceSettingsNotifier& m_device;
    CurrencyService& m_service;
    std::chrono::milliseconds m_firstDelay;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<ExchangeRateScheduler> m_scheduler;
};
