// A main register and two devices on 127.0.0.1, each with its own database file, paired through
// the real pairing route: what one writes reaches the others, conflicts settle alike everywhere,
// and neither a hub that goes away nor a wrong clock loses a change.
#include "BranchFixture.h"
#include "sync/device/SyncTransfers.h"
#include "sync/engine/LanRoute.h"

namespace {

// The main register's route, noting the size of every push it sends.
class CountingRoute final : public SyncTransport
{
public:
    explicit CountingRoute(std::shared_ptr<HubClient> client)
        : m_route(std::move(client))
    {
    }
    [[nodiscard]] QString peer() const override { return m_route.peer(); }
    QCoro::Task<PushOutcome> push(PushRequest request) override
    {
        pushSizes.append(request.changes.size());
        co_return co_await m_route.push(std::move(request));
    }
    QCoro::Task<void> forwardPrintJob(PrintJobForward job) override
    {
        co_await m_route.forwardPrintJob(std::move(job));
    }
    QCoro::Task<PullResponse> pull(qint64 since) override { co_return co_await m_route.pull(since); }

    QList<qsizetype> pushSizes;

private:
    LanRoute m_route;
};

class BranchConvergenceTest : public BranchFixture
{
protected:
    // The product's name on the hub and on each device.
    QStringList namesEverywhere(const QString& id)
    {
        QStringList names{m_hubSite->productName(id)};
        for (const auto& device : m_devices)
            names.append(device->productName(id));
        return names;
    }
};

} // namespace

TEST_F(BranchConvergenceTest, AWriteOnOneDeviceReachesTheOtherWokenByTheHubsSocket)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId, DeviceMode::terminal, true);
    BranchSite& b = pairDevice(QStringLiteral("Garson 1"), deviceBId, DeviceMode::waiter, true);
    a.engine->start();
    b.engine->start();
    ASSERT_TRUE(waitUntil([&] { return a.engine->hubSocketOpen() && b.engine->hubSocketOpen(); }));
    // The devices' own rows, written by the hub at pairing, came with the first pull.
    EXPECT_EQ(a.value(QStringLiteral("SELECT device_prefix FROM devices WHERE id = ?"), {deviceBId}).toText(),
              QStringLiteral("G1"));

    // No timer fires here: A's new row starts its pass, the hub's socket message starts B's.
    const QString id = a.writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(waitUntil([&] { return b.productName(id) == QStringLiteral("Çay"); }));
    EXPECT_EQ(m_hubSite->productName(id), QStringLiteral("Çay"));
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 1")),
              1);
    EXPECT_EQ(a.engine->status().pendingCount, 0);
    EXPECT_EQ(b.engine->status().lastRoute, ConnectionRoute::lan);
    EXPECT_TRUE(b.engine->status().connected);
}

TEST_F(BranchConvergenceTest, ConflictingEditsEndIdenticalOnAllThreeByLastWriterWins)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    BranchSite& b = pairDevice(QStringLiteral("Kasa 3"), deviceBId);
    const QString id = m_hubSite->writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));

    // Both edit the same row; B's edit is the later one. B pushes first, then A's older edit
    // arrives: the hub keeps B's, and A takes it back with its pull.
    m_clock->advance(10);
    a.writeProduct(QStringLiteral("Çay (A)"), id);
    m_clock->advance(10);
    b.writeProduct(QStringLiteral("Çay (B)"), id);
    ASSERT_TRUE(sync(b));
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));
    EXPECT_EQ(namesEverywhere(id), QStringList(3, QStringLiteral("Çay (B)")));

    // The other way round: the later edit is A's, and it is pushed last.
    m_clock->advance(10);
    b.writeProduct(QStringLiteral("Demli çay (B)"), id);
    m_clock->advance(10);
    a.writeProduct(QStringLiteral("Demli çay (A)"), id);
    ASSERT_TRUE(sync(b));
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));
    EXPECT_EQ(namesEverywhere(id), QStringList(3, QStringLiteral("Demli çay (A)")));
    const QString hlc =
        m_hubSite->value(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {id}).toText();
    EXPECT_EQ(a.value(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {id}).toText(), hlc);
    EXPECT_EQ(b.value(QStringLiteral("SELECT hlc FROM products WHERE id = ?"), {id}).toText(), hlc);
}

TEST_F(BranchConvergenceTest, PendingRowsLeaveInBatchesOf200InOutboxOrder)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    for (int i = 0; i < 450; ++i)
        a.writeProduct(QStringLiteral("Ürün %1").arg(i));
    SyncTransfers transfers(*a.database,
                            std::make_shared<RemoteChangeApplier>(*a.database, *a.context, false, m_clock),
                            deviceAId, m_clock);
    CountingRoute route(
        std::make_shared<HubClient>(QStringLiteral("127.0.0.1"), m_port, a.connection->token));
    awaitTask(transfers.run(route, {}));

    EXPECT_EQ(route.pushSizes, (QList<qsizetype>{200, 200, 50}));
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 1")),
              450);
    EXPECT_EQ(m_hubSite->count(QStringLiteral("SELECT COUNT(*) FROM products")), 450);
    // The hub's feed holds each change once, in the device's order.
    const QList<ResultRow> order = m_hubSite->rows(
        QStringLiteral("SELECT name FROM products p JOIN outbox o ON o.row_id = p.id ORDER BY o.seq"));
    ASSERT_EQ(order.size(), 450);
    EXPECT_EQ(order.first().at(0).toText(), QStringLiteral("Ürün 0"));
    EXPECT_EQ(order.last().at(0).toText(), QStringLiteral("Ürün 449"));
}

TEST_F(BranchConvergenceTest, AStoppedHubBacksOffOnTheClockAndTheBranchConvergesOnceItIsBack)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    BranchSite& b = pairDevice(QStringLiteral("Kasa 3"), deviceBId);
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));
    m_hub->stop();
    const QString id = a.writeProduct(QStringLiteral("Çay"));

    QList<qint64> waits;
    for (int failure = 0; failure < 8; ++failure) {
        ASSERT_FALSE(sync(a));
        waits.append(a.engine->nextRetryAt() - m_clock->nowMs());
    }
    EXPECT_EQ(waits, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    EXPECT_FALSE(a.engine->status().connected);
    EXPECT_EQ(a.engine->status().lastError, QStringLiteral("UNREACHABLE"));
    EXPECT_FALSE(a.engine->status().lastRoute);

    // The tick runs a pass only once the wait is over.
    a.engine->start();
    ASSERT_TRUE(settled(a)); // start runs one pass at once: the ninth failure
    int passes = 0;
    QObject::connect(a.engine.get(), &SyncEngine::passFinished, [&] { ++passes; });
    m_scheduler->advance(55'000);
    EXPECT_EQ(passes, 0);
    startHub();
    m_scheduler->advance(5000);
    ASSERT_TRUE(waitUntil([&] { return passes == 1 && !a.engine->isBusy(); }));
    EXPECT_TRUE(a.engine->status().connected);
    EXPECT_FALSE(a.engine->status().lastError);
    EXPECT_EQ(a.engine->nextRetryAt(), 0);
    EXPECT_EQ(a.engine->failureCount(), 0);

    ASSERT_TRUE(sync(b));
    EXPECT_EQ(namesEverywhere(id), QStringList(3, QStringLiteral("Çay")));
}

TEST_F(BranchConvergenceTest, ChangesRefusedForClockDriftStayPendingAndGoOnceTheClockIsRight)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    BranchSite& b = pairDevice(QStringLiteral("Kasa 3"), deviceBId);
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));

    // A's clock runs two minutes ahead: the hub refuses its change, which stays pending.
    a.clock->setOffset(120'000);
    const QString fromA = a.writeProduct(QStringLiteral("Çay"));
    const QString fromHub = m_hubSite->writeProduct(QStringLiteral("Kahve"));
    EXPECT_FALSE(sync(a));
    EXPECT_EQ(a.engine->status().lastError, QStringLiteral("CLOCK_DRIFT"));
    EXPECT_TRUE(a.engine->status().connected);
    EXPECT_EQ(
        a.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'PENDING' AND attempts = 1")), 1);
    EXPECT_EQ(m_hubSite->productName(fromA), QString());
    // The pull still ran.
    EXPECT_EQ(a.productName(fromHub), QStringLiteral("Kahve"));

    // B's clock runs two minutes behind: it can't take the hub's newer change, and keeps its
    // cursor before it.
    b.clock->setOffset(-120'000);
    const qint64 cursorBefore =
        b.value(QStringLiteral("SELECT last_pulled_seq FROM sync_cursors")).toInteger();
    EXPECT_FALSE(sync(b));
    EXPECT_EQ(b.engine->status().lastError, QStringLiteral("CLOCK_DRIFT"));
    EXPECT_EQ(b.productName(fromHub), QString());
    EXPECT_EQ(b.value(QStringLiteral("SELECT last_pulled_seq FROM sync_cursors")).toInteger(), cursorBefore);

    // Set right, and once the stamps A made ahead are no longer too far ahead, all of it goes.
    a.clock->setOffset(0);
    b.clock->setOffset(0);
    m_clock->advance(61'000);
    EXPECT_TRUE(sync(a));
    EXPECT_TRUE(sync(b));
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 2")),
              1);
    EXPECT_EQ(namesEverywhere(fromA), QStringList(3, QStringLiteral("Çay")));
    EXPECT_EQ(namesEverywhere(fromHub), QStringList(3, QStringLiteral("Kahve")));
    EXPECT_FALSE(b.engine->status().lastError);
}
