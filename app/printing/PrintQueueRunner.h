#pragma once

// The print worker of a device that prints (the main register, or a device not paired to one):
// every 3 s, and whenever a print is asked for, one pass over the pending jobs, oldest first.
// Each job is rendered and handed to its printer's lane: a lane sends one job at a time, copies
// times, while the lanes of different printers send side by side, so a printer that does not
// answer delays only its own jobs. A failed send is retried 5, 10, 20 and 40 s later and given
// up after the 5th attempt. On other devices the worker is never started and kicks do nothing:
// their jobs wait for the sync engine to forward them.
#include "core/time/Clock.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/PreviewOutput.h"
#include "printing/PrintRenderOutcome.h"
#include "printing/PrinterTransport.h"
#include "printing/PrintingRepository.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class PrintQueueRunner : public QObject
{
    Q_OBJECT
public:
    using TransportFactory = std::function<std::unique_ptr<PrinterTransport>(const Printer&)>;
    using PreviewSink = std::function<void(PreviewOutput)>;

    static constexpr int defaultMaxAttempts = 5;
    static constexpr std::chrono::milliseconds tickInterval{3000};

    // The repository and the renderer are shared: a pass, a render or a status write still
    // waiting for the database when the worker goes keeps them until it resumes and ends.
    PrintQueueRunner(std::shared_ptr<PrintingRepository> repository,
                     std::shared_ptr<PrintJobRenderer> renderer,
                     TransportFactory transportFor,
                     PreviewSink addPreview,
                     std::shared_ptr<const Clock> clock,
                     int maxAttempts = defaultMaxAttempts,
                     QObject* parent = nullptr);
    ~PrintQueueRunner() override;

    // The transport of a printer row by its connection (transportForPrinter).
    [[nodiscard]] static TransportFactory defaultTransports();

    // Starts the worker once: jobs left PRINTING by an earlier run (and not being printed by
    // this worker) go back to PENDING with their attempts, then the worker takes a new
    // generation, the periodic tick starts and one pass runs at once. Nothing when started.
    QCoro::Task<void> start();
    // Stops the tick and ends the generation; later kicks do nothing until the next start.
    void stop();
    [[nodiscard]] bool isStarted() const { return m_timer != nullptr; }
    // One pass now, not awaited, when started; otherwise nothing.
    void kick();
    // The claim under which a transaction may store its jobs PRINTING and hand them over after
    // its commit (the ticket service's kitchen jobs): the running worker's generation, none
    // while stopped or still starting (such a transaction stores PENDING jobs instead).
    [[nodiscard]] std::optional<quint64> handOverClaim() const { return m_claim; }
    // Jobs stored PRINTING under `claim` by a transaction that has just committed. While `claim`
    // is still the running generation they are printed now, without reading the queue: no pass
    // takes them, as passes take PENDING jobs and skip jobs handed over. Otherwise the worker
    // stopped meanwhile, and perhaps started again and already put them back to PENDING and
    // printed them: they are not printed here; those still PRINTING go back to PENDING and the
    // queue is kicked, so each prints exactly once, by a pass.
    void printCommitted(QList<PrintJob> jobs, quint64 claim);

    // One single-flight pass; a call while one runs only asks for one more pass and answers 0.
    // Answers the number of jobs processed (by every repetition). Jobs to send are handed to
    // their printers' lanes and may still be sending when the pass ends (see idle()).
    QCoro::Task<int> drain();
    // Prints one job (see the file comment) and waits until it is sent or failed; never throws
    // for a failure of the job itself.
    QCoro::Task<void> processPrintJob(PrintJob job);
    // Completes once no pass runs, no committed job handed over is being rendered, every lane has
    // sent its jobs and their statuses are written.
    QCoro::Task<void> idle();

    // The wait before a job that has failed `attempts` times is tried again.
    [[nodiscard]] static std::chrono::milliseconds retryDelay(int attempts);

signals:
    // A printer failed (its name, or "—" when the job failed before a printer was known); the
    // shell shows a notice for each.
    void printFailed(const QString& printerName);
    // The last busy lane finished, or a pass ended.
    void settled();

private:
    struct LaneJob
    {
        PrintJob job;
        RenderedJob rendered;
    };

    QCoro::Task<void> processJob(PrintJob job);
    QCoro::Task<void> printHandedOver(PrintJob job);
    QCoro::Task<void> requeueUnclaimed(QStringList ids);
    // Jobs this worker is rendering or sending: never put back to PENDING nor taken by a pass.
    [[nodiscard]] QSet<QString> busyJobs() const { return m_onLanes + m_handingOver; }
    // Hands a rendered job to its printer's lane, starting the lane when it is idle.
    void queueOnLane(PrintJob job, RenderedJob rendered);
    QCoro::Task<void> runLane(QString printerId);
    QCoro::Task<void> sendJob(PrintJob job, RenderedJob rendered);
    void record(const QString& id,
                const QString& status,
                std::optional<int> attempts,
                std::optional<QString> lastError = std::nullopt);
    // Writes the recorded status changes.
    QCoro::Task<void> flushWrites();

    std::shared_ptr<PrintingRepository> m_repository;
    std::shared_ptr<PrintJobRenderer> m_renderer;
    TransportFactory m_transportFor;
    PreviewSink m_addPreview;
    std::shared_ptr<const Clock> m_clock;
    int m_maxAttempts;
    std::unique_ptr<QTimer> m_timer;
    bool m_running = false;
    bool m_rerunRequested = false;
    quint64 m_generations = 0;
    std::optional<quint64> m_claim;
    // Committed jobs handed over and being rendered (not yet on a lane or finished).
    QSet<QString> m_handingOver;
    // The jobs waiting for or being sent by each printer's lane, by printer id; a lane is removed
    // once it has sent everything.
    std::map<QString, std::deque<LaneJob>> m_lanes;
    // Jobs handed to a lane and not yet sent or failed: a pass never hands them out twice.
    QSet<QString> m_onLanes;
    // Status changes are written in groups, in order, in one transaction: after every 32 jobs,
    // before a pass reads the queue and when it ends, and when a lane outside a pass has sent 32
    // jobs or runs empty. A write is handed to the database worker before any later read of the
    // queue, so a pass never sees a job as it was before its lane finished with it. Were the program to end
    // before a group is written, a printed job would still read PENDING and print once more: nothing is lost.
    QList<PrintingRepository::JobStatusChange> m_statusChanges;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
