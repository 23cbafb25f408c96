/*
 * Wires the printing parts to one worker and turns print requests into stored jobs. Plain,
 * forwarded and checked requests all end in storeAndKick, which writes through the repository and
 * then wakes the worker. A second wake comes from the database's table-change signal, for jobs
 * stored by other paths. Requests hold the shared parts and a guarded worker pointer, so one that
 * outlives the services touches neither freed parts nor a deleted worker.
 */
#include "printing/PrintingServices.h"

#include "data/AppDatabase.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintPayloads.h"

// The members are built in the order the struct declares them, so the renderer has to stay
// declared last: it is given the other three.
PrintingServices::Parts::Parts(AppDatabase& database,
                               SyncWriteContext& writer,
                               const std::shared_ptr<const Clock>& clock)
    : settings(database, writer)
    , repository(database, writer, clock)
    , templates(database, writer)
    , renderer(database, repository, templates, settings, clock)
{
}

// The worker is the last member declared, so it is built once the parts exist and destroyed before
// the preview store, which its preview callback fills through `this`.
PrintingServices::PrintingServices(AppDatabase& database,
                                   SyncWriteContext& writer,
                                   std::shared_ptr<const Clock> clock,
                                   PrintQueueRunner::TransportFactory transports)
    : m_parts(std::make_shared<Parts>(database, writer, clock))
    , m_runner(std::make_unique<PrintQueueRunner>(
          // Each keeps the whole of the parts, as the renderer reads through the others.
          std::shared_ptr<PrintingRepository>(m_parts, &m_parts->repository),
          std::shared_ptr<PrintJobRenderer>(m_parts, &m_parts->renderer),
          std::move(transports),
          [this](PreviewOutput output) { m_previews.add(std::move(output)); },
          clock))
{
    // Whatever stores a job (a send to the kitchen inside the ticket service's transaction, a job
    // forwarded to the hub) wakes the worker when its commit lands.
    QObject::connect(&database, &Database::tablesChanged, m_runner.get(),
                     [this](const QSet<QString>& tables) {
                         // Changes to other tables wake nothing. The worker is the connection's
                         // context object, so the connection ends with it.
                         if (tables.contains(QStringLiteral("print_jobs")))
                             m_runner->kick();
                     });
}

// The worker is stopped while the preview store and the parts are still whole; the members are
// destroyed only after this body.
PrintingServices::~PrintingServices() { m_runner->stop(); }

QCoro::Task<QString> PrintingServices::enqueuePrintJob(QString kind,
                                                       QByteArray payloadJson,
                                                       std::optional<QString> printerId,
                                                       std::optional<QString> routeId,
                                                       std::optional<QString> jobId)
{
    // Not a coroutine itself: the task of the static function is handed back, so no frame here
    // depends on `this`.
    return storeAndKick(m_parts, m_runner.get(), std::move(kind), std::move(payloadJson),
                        std::move(printerId), std::move(routeId), std::move(jobId));
}

QCoro::Task<QString> PrintingServices::storeAndKick(std::shared_ptr<Parts> parts,
                                                    QPointer<PrintQueueRunner> runner,
                                                    QString kind,
                                                    QByteArray payloadJson,
                                                    std::optional<QString> printerId,
                                                    std::optional<QString> routeId,
                                                    std::optional<QString> jobId)
{
    // The services may be gone when the write lands (their container was dropped meanwhile): the
    // frame keeps what it writes through, and a worker that went is not woken.
    const QString id = co_await parts->repository.enqueuePrintJob(
        std::move(kind), std::move(printerId), std::move(jobId), std::move(routeId), std::move(payloadJson));
    // The wake does not depend on a row having been added: a repeated job id, which the insert
    // ignores, gets here too.
    if (runner)
        runner->kick();
    co_return id;
}

QCoro::Task<QString> PrintingServices::enqueueForwardedPrintJob(QJsonObject forwarded)
{
    ForwardedPrintJob job = forwardedPrintJobFromJson(forwarded);
    QCoro::Task<QString> storing =
        storeAndKick(m_parts, m_runner.get(), std::move(job.kind), std::move(job.payloadJson),
                     std::move(job.printerId), std::move(job.routeId), std::move(job.jobId));
    const QString id = co_await std::move(storing);
    co_return id;
}

QCoro::Task<Result<QString>> PrintingServices::requestPrint(QString kind,
                                                            QByteArray payloadJson,
                                                            QString printerId,
                                                            std::optional<QString> routeId)
{
    // Both are copied before the first await, and no member is read after it, as this object may
    // be gone by then.
    const std::shared_ptr<Parts> parts = m_parts;
    const QPointer<PrintQueueRunner> runner = m_runner.get();
    const std::optional<Printer> printer = co_await parts->repository.printerById(printerId);
    // The repository returns inactive printers as well, so a found row alone is not enough.
    if (!printer || !printer->isActive)
        co_return printerUnavailableError();
    // Without a job id each request gets a new one, so asking twice prints twice.
    QCoro::Task<QString> storing = storeAndKick(parts, runner, std::move(kind), std::move(payloadJson),
                                                std::move(printerId), std::move(routeId), std::nullopt);
    const QString id = co_await std::move(storing);
    co_return id;
}

bool devicePrints(std::optional<DeviceMode> mode, bool hasHubToken)
{
    // A hub prints with or without a token, and so does a device with no mode set. A device in
    // another mode prints until it holds a hub token.
    return !(mode && *mode != DeviceMode::hub && hasHubToken);
}

UserError printerUnavailableError()
{
    return UserError{QStringLiteral("PRINTER_UNAVAILABLE"), QStringLiteral("Yazıcı bulunamadı veya pasif"),
                     QStringLiteral("The printer is missing or inactive")};
}
