/*
 * Owns at most one exchange-rate scheduler and keeps it in line with the device mode. The
 * constructor connects to the mode signal and then applies the rule once itself, as no signal
 * announces the initial mode.
 */
#include "shell/ExchangeRateSchedulerHost.h"

#include "shell/DeviceSettingsNotifier.h"

ExchangeRateSchedulerHost::ExchangeRateSchedulerHost(DeviceSettingsNotifier& device,
                                                     CurrencyService& service,
                                                     std::chrono::milliseconds firstDelay,
                                                     std::chrono::milliseconds interval,
                                                     QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_service(service)
    , m_firstDelay(firstDelay)
    , m_interval(interval)
{
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, &ExchangeRateSchedulerHost::follow);
    follow();
}

ExchangeRateSchedulerHost::~ExchangeRateSchedulerHost() = default;

void ExchangeRateSchedulerHost::follow()
{
    // The old timers stop before the rule is applied again: two schedulers never overlap.
    m_scheduler.reset();
    // Passes the optional mode rather than deviceMode(), so runsOn() itself decides about a device
    // that has no mode yet.
    if (ExchangeRateScheduler::runsOn(m_device.settings().mode))
        m_scheduler = std::make_unique<ExchangeRateScheduler>(m_service, m_firstDelay, m_interval);
}
