#include "printing/PrintingServices.h"

#include "data/AppDatabase.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintPayloads.h"

PrintingServices::PrintingServices(AppDatabase& database,
                                   SyncWriteContext& writer,
                                   std::shared_ptr<const Clock> clock,
                                   PrintQueueRunner::TransportFactory transports)
    : m_settings(database, writer)
    , m_repository(database, writer, clock)
    , m_templates(database, writer)
    , m_renderer(database, m_repository, m_templates, m_settings, clock)
    , m_runner(std::make_unique<PrintQueueRunner>(
          m_repository,
          m_renderer,
          std::move(transports),
          [this](PreviewOutput output) { m_previews.add(std::move(output)); },
          clock))
{
    // Whatever stores a job (a send to the kitchen inside the ticket service's transaction, a job
    // forwarded to the hub) wakes the worker when its commit lands.
    QObject::connect(&database, &Database::tablesChanged, m_runner.get(),
                     [this](const QSet<QString>& tables) {
                         if (tables.contains(QStringLiteral("print_jobs")))
                             m_runner->kick();
                     });
}

PrintingServices::~PrintingServices() { m_runner->stop(); }

QCoro::Task<QString> PrintingServices::enqueuePrintJob(QString kind,
                                                       QByteArray payloadJson,
                                                       std::optional<QString> printerId,
                                                       std::optional<QString> routeId,
                                                       std::optional<QString> jobId)
{
    const QString id = co_await m_repository.enqueuePrintJob(
        std::move(kind), std::move(printerId), std::move(jobId), std::move(routeId), std::move(payloadJson));
    m_runner->kick();
    co_return id;
}

QCoro::Task<QString> PrintingServices::enqueueForwardedPrintJob(QJsonObject forwarded)
{
    ForwardedPrintJob job = forwardedPrintJobFromJson(forwarded);
    co_return co_await enqueuePrintJob(std::move(job.kind), std::move(job.payloadJson),
                                       std::move(job.printerId), std::move(job.routeId),
                                       std::move(job.jobId));
}

QCoro::Task<Result<QString>> PrintingServices::requestPrint(QString kind,
                                                            QByteArray payloadJson,
                                                            QString printerId,
                                                            std::optional<QString> routeId)
{
    const std::optional<Printer> printer = co_await m_repository.printerById(printerId);
    if (!printer || !printer->isActive)
        co_return printerUnavailableError();
    co_return co_await enqueuePrintJob(std::move(kind), std::move(payloadJson), std::move(printerId),
                                       std::move(routeId));
}

bool devicePrints(std::optional<DeviceMode> mode, bool hasHubToken)
{
    return !(mode && *mode != DeviceMode::hub && hasHubToken);
}

UserError printerUnavailableError()
{
    return UserError{QStringLiteral("PRINTER_UNAVAILABLE"), QStringLiteral("Yazıcı bulunamadı veya pasif"),
                     QStringLiteral("The printer is missing or inactive")};
}
