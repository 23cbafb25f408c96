#pragma once

#include "core/time/Clock.h"
#include "sync/PrintJobHandler.h"

#include <memory>

class AppDatabase;

// Keeps forwarded print jobs as "PENDING" rows of `print_jobs` (insert-or-ignore by job id), for
// a program that has no print queue to wake: the jobs wait there to be printed.
class StoredPrintJobs final : public PrintJobHandler
{
public:
    // The database must outlive the tasks.
    StoredPrintJobs(AppDatabase& database, std::shared_ptr<const Clock> clock);

    QCoro::Task<void> enqueuePrintJob(QString kind,
                                      QJsonObject payload,
                                      std::optional<QString> routeId,
                                      std::optional<QString> printerId,
                                      std::optional<QString> jobId) override;

private:
    AppDatabase& m_database;
    std::shared_ptr<const Clock> m_clock;
};
