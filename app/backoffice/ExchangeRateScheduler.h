#pragma once

// Keeps the central bank's rates fresh: a first check 20 s after start, then one every
// 30 minutes; each fetches only when the rates are due (CurrencyService::refreshRatesIfDue).
// Waiter devices run none: the registers keep the branch's rates for them. Destroying the
// scheduler stops it; a check already running finishes without reporting.
#include "core/enums/DeviceMode.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class CurrencyService;

class ExchangeRateScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultFirstDelay{20'000};
    static constexpr std::chrono::milliseconds defaultInterval{30 * 60 * 1000};

    // Whether a device of this mode runs the scheduler (no mode yet: a main register).
    [[nodiscard]] static bool runsOn(std::optional<DeviceMode> mode);

    explicit ExchangeRateScheduler(CurrencyService& service,
                                   std::chrono::milliseconds firstDelay = defaultFirstDelay,
                                   std::chrono::milliseconds interval = defaultInterval,
                                   QObject* parent = nullptr);

signals:
    // A check has ended; `fetched` when it stored new rates.
    void checked(bool fetched);

private:
    void check();

    CurrencyService& m_service;
    QTimer m_first;
    QTimer m_periodic;
    bool m_checking = false;
};
