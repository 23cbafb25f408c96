/*
 * Serialises a forwarded job's payload to compact JSON bytes and hands it with its ids to the
 * shared printing services.
 */
#include "printing/QueuedPrintJobs.h"

#include "printing/PrintingServices.h"

#include <QJsonDocument>

QCoro::Task<void> QueuedPrintJobs::enqueuePrintJob(QString kind,
                                                   QJsonObject payload,
                                                   std::optional<QString> routeId,
                                                   std::optional<QString> printerId,
                                                   std::optional<QString> jobId)
{
    // The service takes the printer before the route, the reverse of this method's parameters;
    // both are optional strings, so a swap would still compile.
    co_await m_services->enqueuePrintJob(std::move(kind),
                                         QJsonDocument(payload).toJson(QJsonDocument::Compact),
                                         std::move(printerId), std::move(routeId), std::move(jobId));
}
