/*
 * Carries print jobs from the queue to the printers with coroutines that share the runner's
 * members. A pass, a handed-over job or a direct call goes through processJob, which renders and
 * then finishes the job or puts it on a printer's lane, where sendJob sends it. Results are not
 * stored at once: record() appends them to m_statusChanges and flushWrites() writes them as a
 * group, by the pass while one runs, otherwise by whoever finished the job. Since the runner can
 * be destroyed during a wait, each coroutine keeps a copy of m_alive and tests it before touching
 * members again.
 */
#include "printing/PrintQueueRunner.h"

#include "core/async/NextEmission.h"
#include "core/errors/StateError.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/EscPosEncoder.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingRepository.h"
#include "printing/PrintoutLayout.h"

namespace {

const QString unknownPrinter = QStringLiteral("—");

// The text a job's `last_error` keeps: a transport's Turkish message, else the error's text.
QString failureText(const std::exception_ptr& error)
{
    // Rethrowing is the way to pick the text by exception type. The pointer must not be null; both
    // callers test it first.
    try {
        std::rethrow_exception(error);
    } catch (const PrinterTransportException& transport) {
        return transport.message();
    } catch (const StateError& state) {
        return state.message();
    } catch (...) {
        return describeException(error);
    }
}

// The status changes of a burst of jobs written together.
constexpr qsizetype maxPendingChanges = 32;

// The other kinds, such as a test page or a Z report, are skipped without a notice.
bool noticeWhenSkipped(const QString& kind)
{
    return kind == PrintJobKind::kitchen || kind == PrintJobKind::bill || kind == PrintJobKind::receipt;
}

} // namespace

PrintQueueRunner::PrintQueueRunner(std::shared_ptr<PrintingRepository> repository,
                                   std::shared_ptr<PrintJobRenderer> renderer,
                                   TransportFactory transportFor,
                                   PreviewSink addPreview,
                                   std::shared_ptr<const Clock> clock,
                                   int maxAttempts,
                                   QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_renderer(std::move(renderer))
    , m_transportFor(std::move(transportFor))
    , m_addPreview(std::move(addPreview))
    , m_clock(std::move(clock))
    , m_maxAttempts(maxAttempts)
{
}

// Coroutines still waiting hold their own copy of this flag; on resuming they read false and end
// without using the destroyed runner.
PrintQueueRunner::~PrintQueueRunner() { *m_alive = false; }

PrintQueueRunner::TransportFactory PrintQueueRunner::defaultTransports()
{
    return [](const Printer& printer) { return transportForPrinter(printer.address, printer.connection); };
}

std::chrono::milliseconds PrintQueueRunner::retryDelay(int attempts)
{
    // Also keeps the shift below from getting a negative count.
    if (attempts <= 0)
        return std::chrono::milliseconds(0);
    // Doubles from 5 s: attempts 1 to 4 give 5, 10, 20 and 40 s, and attempt 5 would give 80 but
    // is capped at 60. Larger counts skip the shift, so it cannot overflow.
    const qint64 seconds = attempts > 5 ? 60 : qMin<qint64>(qint64(5) << (attempts - 1), 60);
    return std::chrono::seconds(seconds);
}

QCoro::Task<void> PrintQueueRunner::start()
{
    // The timer doubles as the started flag and is set before the first wait, so a second call
    // during the requeue returns here.
    if (m_timer)
        co_return;
    m_timer = std::make_unique<QTimer>();
    QTimer* timer = m_timer.get();
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PrintingRepository> repository = m_repository;
    co_await repository->requeuePrintingJobs(std::nullopt, busyJobs());
    // Stopped (or gone) while the interrupted jobs were put back.
    if (!*alive || m_timer.get() != timer)
        co_return;
    // Only now: a job claimed by this generation is committed after the jobs were put back, so
    // they never include it.
    m_claim = ++m_generations;
    timer->setInterval(tickInterval);
    connect(timer, &QTimer::timeout, this, [this] {
        // The runner is passed as an argument because a coroutine copies its parameters into its
        // frame, while captures would die with the temporary lambda at the first wait.
        detachTask([](PrintQueueRunner* runner) -> QCoro::Task<void> { co_await runner->drain(); }(this));
    });
    timer->start();
    kick();
}

void PrintQueueRunner::stop()
{
    // A pass or lane already under way is not interrupted; it goes on with the jobs it has.
    // Clearing the claim makes later transactions store PENDING jobs.
    m_timer.reset();
    m_claim.reset();
}

void PrintQueueRunner::kick()
{
    if (!m_timer)
        return;
    detachTask([](PrintQueueRunner* runner) -> QCoro::Task<void> { co_await runner->drain(); }(this));
}

void PrintQueueRunner::printCommitted(QList<PrintJob> jobs, quint64 claim)
{
    // An empty claim differs from any number, so a stopped worker takes this branch too. After a
    // stop and a restart, a job stored under generation 3 meets generation 4 and is put back
    // instead of printed.
    if (m_claim != claim) {
        QStringList ids;
        for (const PrintJob& job : jobs)
            ids.append(job.id);
        detachTask(requeueUnclaimed(std::move(ids)));
        return;
    }
    for (PrintJob& job : jobs) {
        // Marked before the first wait, so that no pass or restart takes it while it renders.
        m_handingOver.insert(job.id);
        // Each job gets its own task, so one that renders slowly does not hold back the others.
        detachTask(printHandedOver(std::move(job)));
    }
}

QCoro::Task<void> PrintQueueRunner::requeueUnclaimed(QStringList ids)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PrintingRepository> repository = m_repository;
    co_await repository->requeuePrintingJobs(std::move(ids), busyJobs());
    // Does nothing if the worker is still stopped; the jobs then wait as PENDING for the next
    // start.
    if (*alive)
        kick();
}

QCoro::Task<void> PrintQueueRunner::printHandedOver(PrintJob job)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString id = job.id;
    co_await processJob(std::move(job));
    if (!*alive)
        co_return;
    // By now processJob has either finished the job or entered it in m_onLanes, so busyJobs() has
    // no gap between the two sets.
    m_handingOver.remove(id);
    // A job that went to no lane (skipped, failed, previewed) has its status written now; a lane
    // writes the statuses of its own jobs, a running pass those of everything.
    if (!m_running && !m_onLanes.contains(id))
        co_await flushWrites();
    if (*alive)
        emit settled();
}

QCoro::Task<int> PrintQueueRunner::drain()
{
    // The running pass may already have read the queue and would miss a job added since; the flag
    // makes it read once more. Several calls meanwhile still cost one repetition.
    if (m_running) {
        m_rerunRequested = true;
        co_return 0;
    }
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PrintingRepository> repository = m_repository;
    int processed = 0;
    try {
        do {
            m_rerunRequested = false;
            // What the lanes recorded reaches the database before the queue is read again.
            co_await flushWrites();
            if (!*alive)
                co_return processed;
            // Taken once per repetition, so all jobs of the list are measured against the same
            // moment. A job with 2 failed attempts last updated 7 s ago is passed over, as its
            // wait is 10 s.
            const qint64 now = m_clock->nowMs();
            const QList<PrintJob> pending = co_await repository->jobsWithStatus(PrintJobStatus::pending);
            for (const PrintJob& job : pending) {
                if (!*alive)
                    co_return processed;
                // The list was read before the waits in this loop, so a job in it may have been
                // taken by another path since.
                if (m_onLanes.contains(job.id) || m_handingOver.contains(job.id))
                    continue;
                // A job waiting for its retry holds back no younger job.
                if (job.attempts > 0 && now - job.updatedAt < retryDelay(int(job.attempts)).count())
                    continue;
                co_await processJob(job);
                ++processed;
                if (*alive && m_statusChanges.size() >= maxPendingChanges)
                    co_await flushWrites();
            }
            if (*alive)
                co_await flushWrites();
        } while (*alive && m_rerunRequested);
    } catch (...) {
        if (*alive) {
            // Left set, this flag would turn every later call into a mere request for a repetition
            // that no pass would carry out.
            m_running = false;
            emit settled();
        }
        throw;
    }
    if (*alive) {
        m_running = false;
        // A lane that finished while the pass wrote its last statuses left its own to the pass.
        if (!m_statusChanges.isEmpty())
            detachTask(flushWrites());
        emit settled();
    }
    co_return processed;
}

QCoro::Task<void> PrintQueueRunner::processPrintJob(PrintJob job)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString id = job.id;
    co_await processJob(std::move(job));
    // settled() is also emitted for other lanes and for passes, so one emission proves nothing
    // about this job and the condition is tested again.
    while (*alive && m_onLanes.contains(id))
        co_await nextEmission(this, &PrintQueueRunner::settled);
    // Inside a pass the pass writes the changes; alone, the job's change is written now.
    if (*alive && !m_running)
        co_await flushWrites();
}

QCoro::Task<void> PrintQueueRunner::idle()
{
    const std::shared_ptr<bool> alive = m_alive;
    // Each wake-up may come from one of several lanes or from a pass, so all three conditions are
    // checked afresh until none holds.
    while (*alive && (m_running || !m_handingOver.isEmpty() || !m_lanes.empty()))
        co_await nextEmission(this, &PrintQueueRunner::settled);
    if (*alive)
        co_await flushWrites();
}

QCoro::Task<void> PrintQueueRunner::processJob(PrintJob job)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PrintJobRenderer> renderer = m_renderer;
    std::optional<RenderOutcome> outcome;
    std::exception_ptr renderError;
    try {
        QCoro::Task<RenderOutcome> rendering = renderer->renderJob(job);
        outcome = co_await std::move(rendering);
    } catch (...) {
        // Kept for later because a handler cannot contain co_await and the alive test must come
        // before any member is used.
        renderError = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (renderError) {
        // A rendering failure is final: the job goes straight to FAILED whatever its attempts, as
        // only failed sends are retried.
        record(job.id, PrintJobStatus::failed, int(job.attempts) + 1, failureText(renderError));
        if (*alive)
            emit printFailed(unknownPrinter);
        co_return;
    }
    if (const auto* skipped = std::get_if<SkippedJob>(&*outcome)) {
        record(job.id, PrintJobStatus::skipped, std::nullopt, noPrinterError);
        // A kitchen ticket, bill or receipt meant for a printer that is gone must not vanish
        // unnoticed while the screen said it was sent.
        if (*alive && skipped->unavailablePrinter && noticeWhenSkipped(job.kind))
            emit printFailed(*skipped->unavailablePrinter);
        co_return;
    }
    RenderedJob rendered = std::get<RenderedJob>(std::move(*outcome));
    // Previews never reach a lane: the lines are laid out here, handed to the sink if there is
    // one, and the job counts as done.
    if (isPreviewConnection(rendered.printer.connection)) {
        const PrintOptions options = printOptionsFor(rendered.printer);
        PreviewOutput output;
        output.jobId = job.id;
        output.printerName = rendered.printer.name;
        output.kind = job.kind;
        output.at = m_clock->nowMs();
        output.charsPerLine = charsPerLine(options.paper);
        output.lines = layoutPrintout(rendered.printout, options);
        output.copies = rendered.copies;
        output.openDrawer = rendered.printout.openDrawer;
        if (m_addPreview)
            m_addPreview(std::move(output));
        record(job.id, PrintJobStatus::done, int(job.attempts) + 1);
        co_return;
    }
    // The attempt is counted only when the send ends, so the old number is kept here. Recorded
    // before queueing, this change precedes the lane's own result in the group.
    record(job.id, PrintJobStatus::printing, int(job.attempts));
    queueOnLane(std::move(job), std::move(rendered));
}

void PrintQueueRunner::queueOnLane(PrintJob job, RenderedJob rendered)
{
    const QString printerId = rendered.printer.id;
    m_onLanes.insert(job.id);
    // Must be asked before the next line, where operator[] creates the missing entry. An entry
    // means a lane coroutine is running, and a second one would send to the same printer side by
    // side.
    const bool idleLane = m_lanes.find(printerId) == m_lanes.end();
    m_lanes[printerId].push_back(LaneJob{std::move(job), std::move(rendered)});
    if (idleLane)
        detachTask(runLane(printerId));
}

QCoro::Task<void> PrintQueueRunner::runLane(QString printerId)
{
    const std::shared_ptr<bool> alive = m_alive;
    while (true) {
        const auto lane = m_lanes.find(printerId);
        if (lane == m_lanes.end() || lane->second.empty())
            break;
        LaneJob next = std::move(lane->second.front());
        lane->second.pop_front();
        const QString id = next.job.id;
        co_await sendJob(std::move(next.job), std::move(next.rendered));
        if (!*alive)
            co_return;
        m_onLanes.remove(id);
        const auto after = m_lanes.find(printerId);
        // An emptied queue stays in the map during the write below. A job queued meanwhile finds
        // the entry, starts no second lane and is picked up by the next turn of this loop.
        const bool laneEmpty = after == m_lanes.end() || after->second.empty();
        // Inside a pass the pass writes the changes.
        if (!m_running && (laneEmpty || m_statusChanges.size() >= maxPendingChanges)) {
            co_await flushWrites();
            if (!*alive)
                co_return;
        }
    }
    // Erased before the signal, so that idle() no longer counts this lane when it wakes.
    m_lanes.erase(printerId);
    emit settled();
}

void PrintQueueRunner::record(const QString& id,
                              const QString& status,
                              std::optional<int> attempts,
                              std::optional<QString> lastError)
{
    m_statusChanges.append(
        PrintingRepository::JobStatusChange{id, status, attempts, std::move(lastError), m_clock->nowMs()});
}

QCoro::Task<void> PrintQueueRunner::flushWrites()
{
    if (m_statusChanges.isEmpty())
        co_return;
    // Emptied before the wait: changes recorded during the write form the next group, and a second
    // flush cannot write these again.
    QList<PrintingRepository::JobStatusChange> changes = std::exchange(m_statusChanges, {});
    const std::shared_ptr<PrintingRepository> repository = m_repository;
    co_await repository->updateJobStatuses(std::move(changes));
}

QCoro::Task<void> PrintQueueRunner::sendJob(PrintJob job, RenderedJob rendered)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr sendError;
    try {
        // Encoded once for all copies. As it is inside the try, an encoding error is treated like
        // a failed send and retried.
        const QByteArray bytes = encodePrintout(rendered.printout, printOptionsFor(rendered.printer));
        const std::unique_ptr<PrinterTransport> transport = m_transportFor(rendered.printer);
        // A copy count of zero or less still prints once.
        for (int copy = 0; copy < qMax(1, rendered.copies); ++copy)
            co_await transport->send(bytes);
    } catch (...) {
        sendError = std::current_exception();
    }
    if (!*alive)
        co_return;
    const int attempts = int(job.attempts) + 1;
    if (!sendError) {
        record(job.id, PrintJobStatus::done, attempts);
        co_return;
    }
    const QString text = failureText(sendError);
    logWarning(QStringLiteral("Yazdırma başarısız (") + rendered.printer.name + QLatin1Char(')'), text);
    // With the default limit of 5, a job that had failed 4 times reaches 5 here and becomes
    // FAILED; below that it returns to PENDING and a later pass retries it after its delay.
    const bool givenUp = attempts >= m_maxAttempts;
    record(job.id, givenUp ? PrintJobStatus::failed : PrintJobStatus::pending, attempts, text);
    // Only the first failure and the last one raise a notice; attempts 2 to 4 of 5 fail with just
    // a log entry.
    if (*alive && (attempts == 1 || givenUp))
        emit printFailed(rendered.printer.name);
}
