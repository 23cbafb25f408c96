/*
 * Turns a forwarded print request into one row of `print_jobs`: the payload becomes compact JSON
 * text, and the insert leaves a row already stored under that job id untouched.
 */
#include "sync/StoredPrintJobs.h"

#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/PrintJobsTable.h"

#include <QJsonDocument>

StoredPrintJobs::StoredPrintJobs(AppDatabase& database, std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_clock(std::move(clock))
{
}

QCoro::Task<void> StoredPrintJobs::enqueuePrintJob(QString kind,
                                                   QJsonObject payload,
                                                   std::optional<QString> routeId,
                                                   std::optional<QString> printerId,
                                                   std::optional<QString> jobId)
{
    const qint64 now = m_clock->nowMs();
    PrintJobsCompanion job;
    // Repeating a call with the same job id adds nothing. A call without one gets a fresh id, so
    // repeating that call adds a second row.
    job.id = jobId.value_or(newId());
    job.kind = std::move(kind);
    job.payloadJson = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    job.routeId = std::move(routeId);
    job.printerId = std::move(printerId);
    job.createdAt = now;
    job.updatedAt = now;
    co_await m_database.insert(m_database.printJobs(), std::move(job), InsertMode::OrIgnore);
}
