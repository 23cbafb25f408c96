/*
 * Drives the automatic backup scheduler on hand-moved time, against a real database, preferences
 * and backup service in a temporary folder. The manual timers are built on the manual clock, so
 * advancing them also moves the time by which a backup's age is judged. Each test takes its
 * subject from scheduler(), calls start(), then moves time and compares what the run reported with
 * the backups on disk.
 */
#include "shell/AutoBackupScheduler.h"

#include "core/config/Preferences.h"
#include "data/AppDatabase.h"
#include "shell/BackupService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qint64 hourMs = 3'600'000;

class AutoBackupSchedulerTest : public ::testing::Test
{
protected:
    void TearDown() override { awaitTask(m_database->close()); }

    std::unique_ptr<AutoBackupScheduler> scheduler()
    {
        return std::make_unique<AutoBackupScheduler>([this]() -> BackupService& { return m_service; },
                                                     m_device, m_prefs, m_clock, m_timers);
    }
    // Moves time on and waits for the run that falls due; true when it made a backup.
    bool advanceToRun(AutoBackupScheduler& subject, qint64 ms)
    {
        std::optional<bool> outcome;
        // Connected before time moves, because the run may finish while the timers advance. A run
        // that makes no backup still reports, with false, so the optional tells a skipped backup
        // from a run that never came.
        QObject::connect(
            &subject, &AutoBackupScheduler::runFinished, &subject,
            [&outcome](bool backedUp) { outcome = backedUp; }, Qt::SingleShotConnection);
        m_timers->advance(ms);
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        return outcome.value_or(false);
    }
    [[nodiscard]] qsizetype backupCount() const { return m_service.listBackups().size(); }

    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
    std::shared_ptr<AppDatabase> m_database = std::make_shared<AppDatabase>(m_dir.path());
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_timers = std::make_shared<ManualScheduler>(m_clock);
    BackupService m_service{*m_database, QDir(m_dir.path()).filePath(QStringLiteral("backups")), m_prefs,
                            m_clock};
    DeviceSettingsNotifier m_device{m_prefs};
};

} // namespace

TEST_F(AutoBackupSchedulerTest, BacksUpAMinuteAfterTheStartWhenNoneWasEverMade)
{
    auto subject = scheduler();
    subject->start();
    EXPECT_EQ(m_timers->pendingOneShots(), QList<qint64>{60'000});
    EXPECT_EQ(m_timers->repeatingPeriods(), QList<qint64>{hourMs});
    EXPECT_TRUE(advanceToRun(*subject, 60'000));
    EXPECT_EQ(backupCount(), 1);
    EXPECT_EQ(m_prefs->intValue(BackupService::lastAtKey), m_clock->nowMs());
}

TEST_F(AutoBackupSchedulerTest, WaitsUntilTheLastBackupIs24HoursOld)
{
    // 23 hours old at the first run, 24 at the hourly run after it.
    m_prefs->setInt(BackupService::lastAtKey, m_clock->nowMs() - 23 * hourMs);
    auto subject = scheduler();
    subject->start();
    // One minute after the start the backup is 23 h 1 min old, still too young.
    EXPECT_FALSE(advanceToRun(*subject, 60'000));
    EXPECT_EQ(backupCount(), 0);
    // The hourly timer counts from start(), so 3,600,000 - 60,000 = 3,540,000 ms more reach its
    // first run. The age is then exactly 24 hours, which already counts as due.
    EXPECT_TRUE(advanceToRun(*subject, hourMs - 60'000));
    EXPECT_EQ(backupCount(), 1);
}

TEST_F(AutoBackupSchedulerTest, AWaiterDeviceSchedulesNothingAndAModeChangeRestartsTheTimers)
{
    m_device.setDeviceMode(DeviceMode::waiter);
    auto subject = scheduler();
    subject->start();
    EXPECT_FALSE(subject->isScheduled());
    // Two hours pass both the one-minute and the hourly mark, so a timer left running would have
    // made a backup.
    m_timers->advance(2 * hourMs);
    EXPECT_EQ(backupCount(), 0);

    m_device.setDeviceMode(DeviceMode::terminal);
    EXPECT_TRUE(subject->isScheduled());
    EXPECT_TRUE(advanceToRun(*subject, 60'000));
    m_device.setDeviceMode(DeviceMode::waiter);
    EXPECT_FALSE(subject->isScheduled());
}
