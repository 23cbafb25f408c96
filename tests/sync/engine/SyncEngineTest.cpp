#include "sync/engine/SyncEngine.h"

#include "BranchFixture.h"
#include "sync/CloudRelayLink.h"
#include "sync/ScriptedHub.h"
#include "sync/engine/CloudRoute.h"

#include <QCoreApplication>

namespace {

// The cloud route as the engine sees it: linked or not, what the relay says of the hub, and
// whether its passes fail; it notes what the engine asks of it.
class FakeCloudRoute final : public CloudRoute
{
public:
    [[nodiscard]] bool linked() const override { return m_linked; }
    [[nodiscard]] bool hubOnline() const override { return m_online; }
    QCoro::Task<bool> checkHubOnline() override
    {
        ++statusChecks;
        m_online = relaySaysOnline;
        co_return m_online;
    }
    QCoro::Task<void> syncOnce(SyncTransfers&, std::function<void(qint64)>) override
    {
        ++passes;
        if (failPasses) {
            m_online = false;
            throw std::runtime_error("relay down");
        }
        co_return;
    }
    QCoro::Task<void> link(QString baseUrl, QString token) override
    {
        linkedWith = {baseUrl, token};
        m_linked = true;
        co_return;
    }
    QCoro::Task<void> unlink() override
    {
        m_linked = false;
        co_return;
    }
    [[nodiscard]] std::optional<SyncError> classify(const std::exception_ptr& error) const override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error&) {
            return SyncError{QStringLiteral("RELAY_DOWN"), true, false};
        } catch (...) {
            return std::nullopt;
        }
    }

    void setLinked(bool linked, bool online)
    {
        m_linked = linked;
        m_online = online;
        relaySaysOnline = online;
    }

    bool relaySaysOnline = false;
    bool failPasses = false;
    int statusChecks = 0;
    int passes = 0;
    QStringList linkedWith;

private:
    bool m_linked = false;
    bool m_online = false;
};

// The hub's registration at the relay: hands out credentials, or has no cloud.
class TestRelayLink final : public CloudRelayLink
{
public:
    QCoro::Task<std::optional<RelayCredentials>> linkDevice(PairedDevice) override
    {
        ++calls;
        if (!cloud)
            co_return std::nullopt;
        co_return RelayCredentials{QStringLiteral("https://bulut.example"), QStringLiteral("relay-token"),
                                   QStringLiteral("b1"), 42};
    }
    QCoro::Task<void> unlinkDevice(QString) override { co_return; }

    bool cloud = true;
    int calls = 0;
};

class SyncEngineTest : public BranchFixture
{
protected:
    // A device that believes itself paired with the scripted hub.
    BranchSite& deviceOf(ScriptedHub& hub)
    {
        std::unique_ptr<BranchSite> device = site(QStringLiteral("scripted"), deviceAId, false);
        device->connection = HubConnection{QStringLiteral("127.0.0.1"), hub.port(), QStringLiteral("tok"),
                                           QStringLiteral("Hub"), branchId};
        device->engine = makeEngine(*device);
        m_devices.push_back(std::move(device));
        return *m_devices.back();
    }

    // Lets the database worker and the event loop hand on what they still hold.
    static void drain(BranchSite& device)
    {
        (void)device.value(QStringLiteral("SELECT 1"));
        QCoreApplication::processEvents();
        (void)device.value(QStringLiteral("SELECT 1"));
        QCoreApplication::processEvents();
    }
};

QByteArray pullPage(const QList<ChangeRecord>& changes, qint64 lastSeq, bool hasMore)
{
    return PullResponse{changes, lastSeq, hasMore, 1'700'000'000'000}.toJson();
}

ChangeRecord product(qint64 seq, const QString& name)
{
    const QString id = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-%1").arg(seq, 12, 10, QLatin1Char('0'));
    const QString hlc = QStringLiteral("001699999999000-00000-hub");
    ValueMap data{{QStringLiteral("id"), id},
                  {QStringLiteral("branch_id"), QStringLiteral("b1")},
                  {QStringLiteral("created_at"), 1},
                  {QStringLiteral("updated_at"), 1},
                  {QStringLiteral("hlc"), hlc},
                  {QStringLiteral("origin_device_id"), QStringLiteral("hub")},
                  {QStringLiteral("deleted_at"), SqlValue()},
                  {QStringLiteral("category_id"), QStringLiteral("cat-1")},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("base_price"), 100}};
    return ChangeRecord{QStringLiteral("c%1").arg(seq),
                        QStringLiteral("products"),
                        id,
                        QStringLiteral("UPSERT"),
                        hlc,
                        data,
                        seq};
}

} // namespace

TEST_F(SyncEngineTest, ATriggerDuringAPassRunsItsRouteOnceMore)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    int routeRuns = 0;
    QObject::connect(a.engine.get(), &SyncEngine::statusChanged, [&](const SyncStatus& status) {
        if (status.syncing)
            ++routeRuns;
    });
    auto first = a.engine->syncNow();
    EXPECT_FALSE(awaitTask(a.engine->syncNow())); // folded into the running pass, at once
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(routeRuns, 2);
}

TEST_F(SyncEngineTest, NewPendingRowsStartAPassButRowsLeftPendingByDriftDoNot)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    int passes = 0;
    QObject::connect(a.engine.get(), &SyncEngine::passFinished, [&] { ++passes; });
    a.engine->start();
    ASSERT_TRUE(waitUntil([&] { return passes == 1; }));

    const QString id = a.writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(waitUntil([&] { return m_hubSite->productName(id) == QStringLiteral("Çay"); }));
    ASSERT_TRUE(settled(a));
    const int afterSend = passes;
    EXPECT_EQ(afterSend, 2);

    a.clock->setOffset(120'000);
    a.writeProduct(QStringLiteral("Kahve"));
    ASSERT_TRUE(waitUntil([&] { return a.engine->status().lastError == QStringLiteral("CLOCK_DRIFT"); }));
    ASSERT_TRUE(settled(a));
    drain(a);
    EXPECT_EQ(passes, afterSend + 1) << "the refused row woke further passes";
    EXPECT_EQ(a.engine->status().pendingCount, 1);
}

TEST_F(SyncEngineTest, ARowWrittenWhileAPassThatFoundNothingPendingRunsLeavesRightAfterIt)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    a.engine->start();
    ASSERT_TRUE(settled(a));
    drain(a); // the watch has counted no pending row
    ASSERT_EQ(a.engine->status().pendingCount, 0);

    auto pass = a.engine->syncNow(); // skips the push: nothing was pending when it began
    const QString id = a.writeProduct(QStringLiteral("Çay"));
    EXPECT_TRUE(awaitTask(std::move(pass)));
    // No tick comes on the test clock: only the watch's wake-up sends the row.
    EXPECT_TRUE(waitUntil([&] { return m_hubSite->productName(id) == QStringLiteral("Çay"); }));
}

TEST_F(SyncEngineTest, RoutesFollowTheConnectionMode)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    auto cloud = std::make_shared<FakeCloudRoute>();
    ConnectionMode mode = ConnectionMode::auto_;
    a.engine->dispose();
    a.engine = makeEngine(a, cloud, [&] { return mode; });

    // Automatic, linked, the relay says the hub is online: the cloud first, and nothing else.
    cloud->setLinked(true, true);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(a.engine->status().lastRoute, ConnectionRoute::cloud);
    EXPECT_EQ(cloud->statusChecks, 1);
    EXPECT_FALSE(a.engine->hubSocketOpen());

    // The cloud fails: the same pass goes on over the local network, the next one uses only it.
    cloud->failPasses = true;
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(a.engine->status().lastRoute, ConnectionRoute::lan);
    EXPECT_EQ(cloud->passes, 2);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(cloud->passes, 2);
    EXPECT_EQ(cloud->statusChecks, 1); // asked again only after 30 s
    m_clock->advance(30'000);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(cloud->statusChecks, 2);

    // Local network only: the relay is never asked.
    mode = ConnectionMode::lanOnly;
    m_clock->advance(30'000);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(cloud->statusChecks, 2);
    EXPECT_EQ(cloud->passes, 3);

    // Internet only without credentials: no route at all, and no call.
    mode = ConnectionMode::cloudOnly;
    cloud->setLinked(false, false);
    m_hub->stop();
    EXPECT_FALSE(sync(a));
    EXPECT_EQ(a.engine->status().lastError, QStringLiteral("CLOUD_NOT_LINKED"));
    EXPECT_EQ(a.engine->status().connectionMode, ConnectionMode::cloudOnly);
    EXPECT_FALSE(a.engine->status().connected);
    EXPECT_EQ(a.engine->failureCount(), 1);

    // A change of mode starts over at once.
    EXPECT_GT(a.engine->nextRetryAt(), 0);
    int passes = 0;
    QObject::connect(a.engine.get(), &SyncEngine::passFinished, [&] { ++passes; });
    a.engine->connectionModeChanged();
    ASSERT_TRUE(waitUntil([&] { return passes == 1; }));
    EXPECT_EQ(a.engine->failureCount(), 1); // the reset, then the pass failed again
}

TEST_F(SyncEngineTest, RelayCredentialsComeFromTheHubAfterALanPassAndARefusalWaits)
{
    m_hub.reset();
    auto link = std::make_shared<TestRelayLink>();
    HubServer::Services services;
    services.cloudLink = link;
    startHub(services);
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    auto cloud = std::make_shared<FakeCloudRoute>();
    a.engine->dispose();
    a.engine = makeEngine(a, cloud);

    // No cloud on the hub: asked once, then not again for 600 s.
    link->cloud = false;
    EXPECT_TRUE(sync(a));
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(link->calls, 1);
    EXPECT_FALSE(a.engine->status().relayLinked);
    m_clock->advance(600'000);
    link->cloud = true;
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(link->calls, 2);
    EXPECT_EQ(cloud->linkedWith,
              (QStringList{QStringLiteral("https://bulut.example"), QStringLiteral("relay-token")}));
    EXPECT_TRUE(a.engine->status().relayLinked);
    EXPECT_EQ(
        a.value(QStringLiteral("SELECT last_pulled_seq FROM sync_cursors WHERE peer = 'CLOUD'")).toInteger(),
        42);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(link->calls, 2); // linked: not asked again
}

// The cloud names its cursor when the device registers; what the hub committed after the device's
// last pull and before that moment lies behind the cursor, so the link brings it over the local
// network first. A link whose pull fails is undone and asked for again later.
TEST_F(SyncEngineTest, ALinkToTheCloudFirstPullsWhatTheHubCommittedBeforeTheCloudsCursor)
{
    ChangeRecord committed = product(1, QStringLiteral("Künefe"));
    committed.data.insert(QStringLiteral("branch_id"), branchId);
    ScriptedHub hub;
    int registrations = 0;
    bool hubGone = false;
    hub.script = [&](QTcpSocket& socket, const QByteArray& request) {
        if (request.startsWith("POST /cloud/link")) {
            // The first time, the hub goes away right after it answered.
            hubGone = ++registrations == 1;
            ScriptedHub::answer(
                200, R"({"baseUrl":"https://bulut.example","token":"relay-token","cursor":7})")(socket,
                                                                                                request);
        } else if (request.startsWith("GET /sync/pull") && hubGone) {
            socket.abort();
        } else if (request.startsWith("GET /sync/pull")) {
            // Committed on the hub while the second registration was under way.
            const bool fresh = registrations == 2 && request.contains("since=0");
            ScriptedHub::answer(200, fresh
                                         ? pullPage({committed}, 1, false)
                                         : pullPage({}, registrations == 2 ? 1 : 0, false))(socket, request);
        }
    };
    BranchSite& a = deviceOf(hub);
    auto cloud = std::make_shared<FakeCloudRoute>();
    cloud->relaySaysOnline = true;
    a.engine = makeEngine(a, cloud);

    EXPECT_TRUE(sync(a));
    EXPECT_EQ(registrations, 1);
    EXPECT_FALSE(cloud->linked());
    EXPECT_FALSE(a.engine->status().relayLinked);

    hubGone = false;
    m_clock->advance(SyncEngine::relayLinkRetryNoAnswerMs);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(registrations, 2);
    EXPECT_TRUE(cloud->linked());
    EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Künefe'")), 1);
    EXPECT_EQ(
        a.value(QStringLiteral("SELECT last_pulled_seq FROM sync_cursors WHERE peer = 'HUB'")).toInteger(),
        1);
}

// A change made while the pass asks for the relay link is not left for the next tick.
TEST_F(SyncEngineTest, ATriggerWhileTheRelayLinkIsMadeRunsAPassOfItsOwn)
{
    ScriptedHub hub;
    BranchSite* device = nullptr;
    hub.script = [&](QTcpSocket& socket, const QByteArray& request) {
        if (request.startsWith("POST /cloud/link")) {
            // The pass is busy: this returns at once, folded into it.
            const QCoro::Task<bool> folded = device->engine->syncNow();
            ScriptedHub::answer(
                200, R"({"baseUrl":"https://bulut.example","token":"relay-token","cursor":7})")(socket,
                                                                                                request);
        } else if (request.startsWith("GET /sync/pull")) {
            ScriptedHub::answer(200, pullPage({}, 0, false))(socket, request);
        }
    };
    BranchSite& a = deviceOf(hub);
    device = &a;
    auto cloud = std::make_shared<FakeCloudRoute>();
    cloud->relaySaysOnline = true;
    a.engine = makeEngine(a, cloud);
    EXPECT_TRUE(sync(a));
    EXPECT_TRUE(cloud->linked());
    EXPECT_TRUE(waitUntil([&] { return cloud->passes == 1; }));
}

TEST_F(SyncEngineTest, AnUnansweredRelayLinkIsAskedAgainAfterAMinute)
{
    ScriptedHub hub;
    // When the link was asked for, on the engine's clock: the HTTP layer itself tries a dropped
    // request again at once, which is one attempt of the engine's all the same.
    QSet<qint64> linkAttempts;
    hub.script = [&linkAttempts, this](QTcpSocket& socket, const QByteArray& request) {
        if (request.startsWith("POST /cloud/link")) {
            linkAttempts.insert(m_clock->nowMs());
            socket.abort();
        } else if (request.startsWith("GET /sync/pull")) {
            ScriptedHub::answer(200, pullPage({}, 0, false))(socket, request);
        }
    };
    BranchSite& a = deviceOf(hub);
    auto cloud = std::make_shared<FakeCloudRoute>();
    a.engine = makeEngine(a, cloud);
    EXPECT_TRUE(sync(a));
    m_clock->advance(59'999);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(linkAttempts.size(), 1);
    m_clock->advance(1);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(linkAttempts.size(), 2);
}

TEST_F(SyncEngineTest, AnyMessageOnTheHubsSocketStartsAPassAndAClosedSocketWaitsForTheNextLanPass)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId, DeviceMode::terminal, true);
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(waitUntil([&] { return a.engine->hubSocketOpen(); }));
    const QString id = m_hubSite->writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(waitUntil([&] { return a.productName(id) == QStringLiteral("Çay"); }));

    m_hub->stop();
    ASSERT_TRUE(waitUntil([&] { return !a.engine->hubSocketOpen(); }));
    startHub();
    ASSERT_TRUE(settled(a));
    drain(a);
    EXPECT_FALSE(a.engine->hubSocketOpen());
    ASSERT_TRUE(sync(a));
    EXPECT_TRUE(waitUntil([&] { return a.engine->hubSocketOpen(); }));
}

// While the hub's socket is open the local network goes first: a pass the hub wakes finds the
// change in the hub's feed at once, where the cloud gets it only after the hub's own push.
TEST_F(SyncEngineTest, WhileTheHubsSocketIsOpenTheLocalNetworkGoesFirst)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId, DeviceMode::terminal, true);
    auto cloud = std::make_shared<FakeCloudRoute>();
    a.engine->dispose();
    a.engine = makeEngine(a, cloud, {}, true);
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(waitUntil([&] { return a.engine->hubSocketOpen(); }));

    cloud->setLinked(true, true);
    const QString id = m_hubSite->writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(waitUntil([&] { return a.productName(id) == QStringLiteral("Çay"); }));
    EXPECT_EQ(a.engine->status().lastRoute, ConnectionRoute::lan);
    EXPECT_EQ(cloud->passes, 0);

    // The hub's socket closed: the cloud first again.
    m_hub->stop();
    ASSERT_TRUE(waitUntil([&] { return !a.engine->hubSocketOpen(); }));
    ASSERT_TRUE(settled(a));
    m_clock->advance(30'000);
    EXPECT_TRUE(sync(a));
    EXPECT_EQ(a.engine->status().lastRoute, ConnectionRoute::cloud);
    EXPECT_EQ(cloud->passes, 1);
}

TEST_F(SyncEngineTest, AnErrorAnswerKeepsTheDeviceConnectedWithTheHubsCode)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    awaitTask(m_hub->unpairDevice(deviceAId));
    EXPECT_FALSE(sync(a));
    EXPECT_TRUE(a.engine->status().connected);
    EXPECT_EQ(a.engine->status().lastError, QStringLiteral("UNAUTHORIZED"));
    EXPECT_EQ(a.engine->nextRetryAt() - m_clock->nowMs(), 1000);
}

TEST_F(SyncEngineTest, AMisbehavingHubFailsThePassWithoutApplyingAnythingOrMovingTheCursor)
{
    QList<ChangeRecord> tooMany;
    for (int seq = 1; seq <= 501; ++seq)
        tooMany.append(product(seq, QStringLiteral("Ürün")));
    ChangeRecord unknownColumn = product(2, QStringLiteral("Kahve"));
    unknownColumn.data.insert(QStringLiteral("bogus"), 1);
    struct Case
    {
        const char* name;
        ScriptedHub::Script pull;
        QString code;
        bool connected;
    };
    const Case cases[] = {
        {"malformed JSON", ScriptedHub::answer(200, "{\"changes\":[{"), QStringLiteral("INVALID_RESPONSE"),
         true},
        {"wrong types",
         ScriptedHub::answer(200, R"({"changes":"none","lastSeq":"1","hasMore":false,"serverTime":1})"),
         QStringLiteral("INVALID_RESPONSE"), true},
        {"a page larger than asked", ScriptedHub::answer(200, pullPage(tooMany, 501, false)),
         QStringLiteral("INVALID_RESPONSE"), true},
        {"seqs that go back",
         ScriptedHub::answer(
             200, pullPage({product(3, QStringLiteral("a")), product(2, QStringLiteral("b"))}, 3, false)),
         QStringLiteral("INVALID_RESPONSE"), true},
        {"a change the table does not take",
         ScriptedHub::answer(200, pullPage({product(1, QStringLiteral("Çay")), unknownColumn}, 2, false)),
         QStringLiteral("INVALID_RESPONSE"), true},
        {"an endless body", ScriptedHub::endlessBody(), QStringLiteral("INVALID_RESPONSE"), true},
        {"a dropped connection", ScriptedHub::droppedMidBody(), QStringLiteral("UNREACHABLE"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHub hub;
        hub.script = [&c](QTcpSocket& socket, const QByteArray& request) {
            if (request.startsWith("GET /sync/pull"))
                c.pull(socket, request);
            else
                socket.abort();
        };
        BranchSite& a = deviceOf(hub);
        EXPECT_FALSE(sync(a));
        EXPECT_EQ(a.engine->status().lastError, c.code);
        EXPECT_EQ(a.engine->status().connected, c.connected);
        EXPECT_FALSE(a.engine->status().syncing);
        EXPECT_EQ(a.engine->failureCount(), 1);
        EXPECT_EQ(a.engine->nextRetryAt() - m_clock->nowMs(), 1000);
        EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
        EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM sync_cursors")), 0);
        m_devices.clear();
        QDir(m_dir.filePath(QStringLiteral("scripted"))).removeRecursively();
    }
}

TEST_F(SyncEngineTest, TheClockOffsetIsPublishedOnlyWhenItMovesByMoreThanASecond)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    const std::pair<qint64, qint64> steps[] = {{900, 0}, {1500, 1500}, {2200, 1500}, {-30'000, -30'000}};
    for (const auto& [hubAhead, shown] : steps) {
        SCOPED_TRACE(hubAhead);
        m_hubSite->clock->setOffset(hubAhead);
        ASSERT_TRUE(sync(a));
        EXPECT_EQ(a.engine->status().clockOffsetMs, shown);
    }
}

TEST_F(SyncEngineTest, StopWaitsForTheRunningPassAndRefusesNewOnesUntilStarted)
{
    BranchSite& a = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    a.engine->start();
    ASSERT_TRUE(a.engine->isBusy());
    awaitTask(a.engine->stop());
    EXPECT_FALSE(a.engine->isBusy());
    EXPECT_FALSE(a.engine->isRunning());
    EXPECT_FALSE(awaitTask(a.engine->syncNow()));
    a.engine->start();
    ASSERT_TRUE(settled(a));
    EXPECT_TRUE(a.engine->status().connected);
}
