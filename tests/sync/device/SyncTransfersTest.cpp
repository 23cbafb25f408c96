/*
 * Checks what one SyncTransfers pass does between a paired device's database and a real hub server
 * on loopback. Each test writes rows on a device, runs passes by hand through a LanRoute, then
 * compares the outbox, print job and cursor rows with what the hub stored. The hub hands print
 * jobs to an in-memory queue that can be told to fail, so a test can break a pass midway and run
 * it again. Passes bypass the device's sync engine, so nothing moves until a test calls run().
 */
#include "sync/device/SyncTransfers.h"

#include "data/DbError.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/ReservationsTable.h"
#include "sync/PrintJobHandler.h"
#include "sync/engine/BranchFixture.h"
#include "sync/engine/LanRoute.h"

namespace {

// The hub's print queue: stores each job once under its id, and fails the jobs it is told to.
class TestPrintQueue final : public PrintJobHandler
{
public:
    QCoro::Task<void> enqueuePrintJob(QString kind,
                                      QJsonObject payload,
                                      std::optional<QString> routeId,
                                      std::optional<QString> printerId,
                                      std::optional<QString> jobId) override
    {
        // Throws before anything is recorded, so `received` holds accepted jobs only and a retried
        // job shows up once.
        if (jobId && failing.contains(*jobId))
            throw DbError(13, 13, QStringLiteral("database or disk is full"));
        // Tests read these by position: id, kind, route, printer, then the payload's "lines" text.
        // A dash marks a route or printer that was not given.
        received.append(QStringList{jobId.value_or(QString()), kind, routeId.value_or(QStringLiteral("-")),
                                    printerId.value_or(QStringLiteral("-")),
                                    payload.value(QStringLiteral("lines")).toString()});
        co_return;
    }
    QStringList failing;
    QList<QStringList> received;
};

class SyncTransfersTest : public BranchFixture
{
protected:
    void SetUp() override
    {
        BranchFixture::SetUp();
        // The base SetUp has already started a hub without a print handler, and startHub() reads
        // its services only when m_hub is null. Without this reset the queue would never be
        // attached.
        m_hub.reset();
        HubServer::Services services;
        services.printHandler = m_printQueue;
        startHub(services);
    }

    // `pushDue` false: a pass begun before the device's watch of its outbox saw a new row.
    void run(BranchSite& device, bool pushDue = true)
    {
        // Built anew for each pass, so a second run() can only know what the first one left in the
        // databases.
        SyncTransfers transfers(
            *device.database,
            std::make_shared<RemoteChangeApplier>(*device.database, *device.context, false, m_clock),
            device.deviceId, m_clock);
        LanRoute route(
            std::make_shared<HubClient>(QStringLiteral("127.0.0.1"), m_port, device.connection->token));
        awaitTask(transfers.run(route, {}, pushDue));
    }

    void addPrintJob(BranchSite& device, const QString& id, qint64 createdAt)
    {
        PrintJobsCompanion job;
        job.id = id;
        job.kind = QStringLiteral("KITCHEN");
        job.routeId = QStringLiteral("route-1");
        // The text to print is the job's own id, which lets a test match a received payload to its
        // row.
        job.payloadJson = QStringLiteral(R"({"lines":"%1"})").arg(id);
        // Set by the caller rather than taken from the clock, so a test can insert jobs in another
        // order than their creation times.
        job.createdAt = createdAt;
        job.updatedAt = createdAt;
        awaitTask(device.database->insert(device.database->printJobs(), job));
    }

    std::shared_ptr<TestPrintQueue> m_printQueue = std::make_shared<TestPrintQueue>();
};

} // namespace

TEST_F(SyncTransfersTest, ARefusedChangeIsMarkedRejectedAndTheHubsOwnStateComesBack)
{
    BranchSite& waiter = pairDevice(QStringLiteral("Garson 1"), deviceAId, DeviceMode::waiter);
    // A waiter device may write tickets but not the menu.
    const QString product = waiter.writeProduct(QStringLiteral("Kaçak ürün"));
    ValueMap reservation{{QStringLiteral("customer_name"), QStringLiteral("Ayşe")},
                         {QStringLiteral("guest_count"), 4},
                         {QStringLiteral("starts_at"), m_clock->nowMs()}};
    const QString allowed =
        awaitTask(waiter.context->recordUpsert(waiter.database->reservations(), reservation));
    run(waiter);

    // Ordered by seq, so marks[0] is the product written first and marks[1] the reservation.
    const QList<ResultRow> marks =
        waiter.rows(QStringLiteral("SELECT row_id, status, attempts FROM outbox ORDER BY seq"));
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].at(1).toText(), QStringLiteral("REJECTED"));
    EXPECT_EQ(marks[1].at(1).toText(), QStringLiteral("SENT"));
    EXPECT_EQ(marks[0].at(2).toInteger(), 1);
    EXPECT_EQ(marks[1].at(2).toInteger(), 1);
    EXPECT_EQ(m_hubSite->count(QStringLiteral("SELECT COUNT(*) FROM reservations WHERE id = ?"), {allowed}),
              1);
    // The hub stored the refused row as deleted, and the pull of the same route brought that back.
    EXPECT_FALSE(
        waiter.value(QStringLiteral("SELECT deleted_at FROM products WHERE id = ?"), {product}).isNull());
    // A second pass must not send the rejected row again: its attempts would then go to 2.
    run(waiter);
    EXPECT_EQ(waiter.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE attempts > 1")), 0);
}

TEST_F(SyncTransfersTest, PrintJobsGoInOrderAndAFailedOneWaitsWithThoseAfterIt)
{
    BranchSite& terminal = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    // Inserted as b, a, c but created at 2000, 1000 and 3000, so only sorting by creation time
    // gives a, b, c.
    addPrintJob(terminal, QStringLiteral("job-b"), 2000);
    addPrintJob(terminal, QStringLiteral("job-a"), 1000);
    addPrintJob(terminal, QStringLiteral("job-c"), 3000);
    m_printQueue->failing = {QStringLiteral("job-b")};
    m_clock->advance(5000);
    // The queue's DbError on the hub reaches the device as a HubException and ends the pass. The
    // rows read next show that job-a's result was saved before that.
    EXPECT_THROW(run(terminal), HubException);

    const QList<ResultRow> jobs =
        terminal.rows(QStringLiteral("SELECT id, status, updated_at FROM print_jobs ORDER BY created_at"));
    EXPECT_EQ(jobs[0].at(1).toText(), QStringLiteral("FORWARDED"));
    // The row was inserted with updated_at 1000, so a match with the clock shows that forwarding
    // stamps it.
    EXPECT_EQ(jobs[0].at(2).toInteger(), m_clock->nowMs());
    EXPECT_EQ(jobs[1].at(1).toText(), QStringLiteral("PENDING"));
    // The queue would have accepted job-c; it is still PENDING because the pass stopped at job-b.
    EXPECT_EQ(jobs[2].at(1).toText(), QStringLiteral("PENDING"));

    m_printQueue->failing.clear();
    run(terminal);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE status = 'FORWARDED'")),
              3);
    // Three entries over both passes: job-a from the first, job-b and job-c from the second, none
    // sent twice.
    ASSERT_EQ(m_printQueue->received.size(), 3);
    // The printer is a dash because addPrintJob() sets none; the last entry is the payload text.
    EXPECT_EQ(m_printQueue->received[0], (QStringList{"job-a", "KITCHEN", "route-1", "-", "job-a"}));
    EXPECT_EQ(m_printQueue->received[1][0], QStringLiteral("job-b"));
    EXPECT_EQ(m_printQueue->received[2][0], QStringLiteral("job-c"));
}

TEST_F(SyncTransfersTest, APrintJobNeverReachesTheHubAheadOfTheChangesWrittenBeforeIt)
{
    BranchSite& terminal = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    // A payment's row, then its receipt: the hub renders the receipt from its own rows.
    ValueMap reservation{{QStringLiteral("customer_name"), QStringLiteral("Ayşe")},
                         {QStringLiteral("guest_count"), 2},
                         {QStringLiteral("starts_at"), m_clock->nowMs()}};
    const QString row =
        awaitTask(terminal.context->recordUpsert(terminal.database->reservations(), reservation));
    addPrintJob(terminal, QStringLiteral("job-a"), 1000);
    // With pushDue false the outbox would be left alone, but the waiting job makes this pass push
    // the reservation first.
    run(terminal, false);

    ASSERT_EQ(m_printQueue->received.size(), 1);
    EXPECT_EQ(m_hubSite->count(QStringLiteral("SELECT COUNT(*) FROM reservations WHERE id = ?"), {row}), 1);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT'")), 1);
    // With no job waiting, such a pass leaves the outbox to the pass its watch runs.
    awaitTask(terminal.context->recordUpsert(terminal.database->reservations(), reservation));
    // The upsert above passes no id and so adds a second reservation. No job waits now, so its
    // outbox row stays PENDING beside the one already SENT.
    run(terminal, false);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'PENDING'")), 1);
}

TEST_F(SyncTransfersTest, PagesOfTheFeedComeWithTheirCursorAndAFullLastBatchEndsWithAnEmptyRead)
{
    BranchSite& terminal = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    for (int i = 0; i < 1200; ++i)
        m_hubSite->writeProduct(QStringLiteral("Ürün %1").arg(i));
    // Pushes go in batches of 200, so these rows fill one batch exactly and the pass has to read
    // the outbox once more, finding nothing, to know it is done.
    for (int i = 0; i < 200; ++i)
        terminal.writeProduct(QStringLiteral("Yerel %1").arg(i));
    run(terminal);

    // 1200 from the hub plus 200 local rows; a pushed row that came back as a second copy would
    // raise the total.
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products")), 1400);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT'")), 200);
    // The cursor counts in the hub's outbox seq, not the device's own, and must reach the end of
    // the feed across several pages.
    EXPECT_EQ(terminal.value(QStringLiteral("SELECT last_pulled_seq FROM sync_cursors WHERE peer = 'HUB'"))
                  .toInteger(),
              m_hubSite->value(QStringLiteral("SELECT MAX(seq) FROM outbox")).toInteger());
    // Exact equality works because the shared clock moves only when a test advances it.
    EXPECT_EQ(terminal.value(QStringLiteral("SELECT last_push_at FROM sync_cursors")).toInteger(),
              m_clock->nowMs());
}
