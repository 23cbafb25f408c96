/*
 * A one-shot timer and a repeating one lead to the same check, which asks the service to refresh
 * if due and reports the result. m_checking lets one check run at a time, so a tick during a slow
 * download is skipped, not queued.
 */
#include "backoffice/ExchangeRateScheduler.h"

#include "backoffice/CurrencyService.h"

#include <QCoroTask>

// An empty optional is unequal to any mode, so a device without one passes.
bool ExchangeRateScheduler::runsOn(std::optional<DeviceMode> mode) { return mode != DeviceMode::waiter; }

ExchangeRateScheduler::ExchangeRateScheduler(CurrencyService& service,
                                             std::chrono::milliseconds firstDelay,
                                             std::chrono::milliseconds interval,
                                             QObject* parent)
    : QObject(parent)
    , m_service(service)
{
    m_first.setSingleShot(true);
    connect(&m_first, &QTimer::timeout, this, &ExchangeRateScheduler::check);
    connect(&m_periodic, &QTimer::timeout, this, &ExchangeRateScheduler::check);
    m_first.start(firstDelay);
    m_periodic.start(interval);
}

void ExchangeRateScheduler::check()
{
    // A slow fetch still running when the next tick comes is not doubled.
    if (m_checking)
        return;
    m_checking = true;
    QCoro::connect(m_service.refreshRatesIfDue(), this, [this](bool fetched) {
        m_checking = false;
        emit checked(fetched);
    });
}
