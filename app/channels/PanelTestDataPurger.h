#pragma once

// Removes what the vendor panel's tests left behind on the main register: closed or cancelled
// test tickets with their lines, payments and events, test calls that are done with, and
// ended test orders whose ticket is gone. Every removal is a soft delete through the write
// path, so it reaches every device; one run is one transaction.
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class AppDatabase;
class Connection;
class SyncWriteContext;

class PanelTestDataPurger
{
public:
    static constexpr qint64 callGraceMs = 180'000;
    static constexpr qint64 periodMs = 30'000;

    PanelTestDataPurger(AppDatabase& database, SyncWriteContext& writer, std::shared_ptr<const Clock> clock);

    // The number of rows removed.
    QCoro::Task<int> run();

    // One test ticket and everything that belongs to it; the number of rows removed.
    static int purgeTestTicket(Connection& connection,
                               const AppDatabase& database,
                               SyncWriteContext& writer,
                               const QString& ticketId);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    std::shared_ptr<const Clock> m_clock;
};

// Runs the purge every 30 s (the first 30 s after start), one run at a time, and logs what it did.
class PanelTestDataPurgeSchedule
{
public:
    PanelTestDataPurgeSchedule(std::shared_ptr<PanelTestDataPurger> purger,
                               std::shared_ptr<Scheduler> scheduler);
    ~PanelTestDataPurgeSchedule();

    void start();
    // One tick: nothing while a run is still going.
    QCoro::Task<void> tick();

private:
    std::shared_ptr<PanelTestDataPurger> m_purger;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ScheduledTimer> m_timer;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};
