/*
 * Two timers, an early one and a repeating one, both lead to run(), which asks isDue() and then
 * awaits the backup service. A device mode change goes through schedule(), which drops both timers
 * and raises the generation number. A run already under way compares that number at its end to
 * know whether it may still report.
 */
#include "shell/AutoBackupScheduler.h"

#include "core/config/Preferences.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"
#include "shell/BackupService.h"
#include "shell/DeviceSettingsNotifier.h"

#include <QPointer>

AutoBackupScheduler::AutoBackupScheduler(std::function<BackupService&()> service,
                                         DeviceSettingsNotifier& device,
                                         std::shared_ptr<Preferences> prefs,
                                         std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<Scheduler> scheduler,
                                         QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_device(device)
    , m_prefs(std::move(prefs))
    , m_clock(std::move(clock))
    , m_scheduler(std::move(scheduler))
{
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, [this] {
        if (m_started)
            schedule();
    });
}

AutoBackupScheduler::~AutoBackupScheduler() = default;

void AutoBackupScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    schedule();
}

bool AutoBackupScheduler::isDue() const
{
    const std::optional<qint64> lastAt = m_prefs->intValue(BackupService::lastAtKey);
    // With a last backup at 1,000,000 ms the next is due from 87,400,000 ms on, that instant
    // included.
    return !lastAt || m_clock->nowMs() - *lastAt >= dueAfterMs;
}

void AutoBackupScheduler::schedule()
{
    ++*m_generation;
    // Dropped before the mode is looked at, so a switch to waiter leaves isScheduled() false.
    m_first.reset();
    m_hourly.reset();
    if (m_device.deviceMode() == DeviceMode::waiter)
        return;
    m_first = m_scheduler->schedule(firstDelayMs, false, [this] { detachTask(run()); });
    m_hourly = m_scheduler->schedule(intervalMs, true, [this] { detachTask(run()); });
}

QCoro::Task<void> AutoBackupScheduler::run()
{
    QPointer<AutoBackupScheduler> self(this);
    // The scheduler may be gone when the wait ends, so the coroutine shares ownership of the
    // counter and afterwards reaches the object only through self.
    const std::shared_ptr<int> generation = m_generation;
    const int mine = *generation;
    bool backedUp = false;
    try {
        BackupService& service = m_service();
        if (isDue()) {
            QCoro::Task<BackupInfo> backingUp = service.createBackup();
            co_await std::move(backingUp);
            backedUp = true;
        }
    } catch (...) {
        logError(QStringLiteral("Otomatik yedek alınamadı"), describeException(std::current_exception()));
    }
    // A backup finished under an older schedule stays made but is not announced.
    if (self && *generation == mine)
        emit self->runFinished(backedUp);
}
