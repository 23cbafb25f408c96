#pragma once

#include "shell/BackgroundService.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class BackupService;
class Clock;
class DeviceSettingsNotifier;
class Preferences;
class ScheduledTimer;
class Scheduler;

// The daily backup of the signed-in shell: a check 60 s after the start and then every hour,
// which makes a backup when "backup.lastAt" is absent or 24 h old. Waiter devices, whose data
// lives on the main register, make none. A change of device mode starts the timers afresh.
// A failure is logged ("Otomatik yedek alınamadı") and the next hour tries again.
class AutoBackupScheduler final : public QObject, public BackgroundService
{
    Q_OBJECT

public:
    static constexpr qint64 firstDelayMs = 60'000;
    static constexpr qint64 intervalMs = 3'600'000;
    static constexpr qint64 dueAfterMs = 86'400'000;

    AutoBackupScheduler(std::function<BackupService&()> service,
                        DeviceSettingsNotifier& device,
                        std::shared_ptr<Preferences> prefs,
                        std::shared_ptr<const Clock> clock,
                        std::shared_ptr<Scheduler> scheduler,
                        QObject* parent = nullptr);
    ~AutoBackupScheduler() override;

    void start() override;
    [[nodiscard]] bool isScheduled() const { return bool(m_first) || bool(m_hourly); }

    // Whether a backup is due now.
    [[nodiscard]] bool isDue() const;

signals:
    // A scheduled run has ended, with or without a backup.
    void runFinished(bool backedUp);

private:
    void schedule();
    QCoro::Task<void> run();

    std::function<BackupService&()> m_service;
    DeviceSettingsNotifier& m_device;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ScheduledTimer> m_first;
    std::unique_ptr<ScheduledTimer> m_hourly;
    bool m_started = false;
    // Moves on with every new schedule, so a run of an older one stops before its next step.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};
