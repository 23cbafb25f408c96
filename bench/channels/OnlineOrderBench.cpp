// Prints how long an order takes from the test cloud to its card painted on the main register,
// the online-order service woken by the realtime "online-order" event (median and p99). The
// floor, measured in the same run against the same test cloud, is the protocol's own steps done
// bare: one realtime round trip on the cloud's socket, one page GET, one ack POST and one commit
// of an order row through the write path. Goal: p99 at most 3x the floor's.
#include "../support/BenchGoals.h"
#include "BranchBench.h"
#include "TestCloudOnlineOrders.h"
#include "TestCloudServer.h"
#include "channels/OnlineOrderApi.h"
#include "channels/OnlineOrderRepository.h"
#include "channels/OnlineOrderService.h"
#include "channels/ui/OnlineOrderCard.h"
#include "data/tables/OnlineOrdersTable.h"
#include "pos/TicketService.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudServices.h"
#include "sync/cloud/RealtimeChannel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QWebSocket>

#include <cstdio>

namespace {

// Times an order from its injection into a local test cloud to its painted card, then the bare
// protocol steps against the same cloud. The realtime connection asks the order service to refresh
// through a callback; stored orders reach the screen through the repository's watch, which draws
// the newest one and notes its id. Each round waits for its own id to be noted. The services are
// stopped before the floor is measured, so that their traffic does not mix with it. Warm-up rounds
// run in both loops but are not recorded.
constexpr int rounds = 200;
constexpr int warmUpRounds = 20;

const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
// The test cloud ties the hub token to this id, and the writer and the cloud services sign with
// the same id, so all of them must stay in step.
const QString hubId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000a1");

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TestCloudServer cloud;
    cloud.addHubToken(QStringLiteral("hub-token"), hubId);
    TestCloudOnlineOrders orders(cloud);

    const QString hubFolder = branchbench::folder(dir, QStringLiteral("hub"));
    // The address and the token have to be stored before the cloud services start, since those
    // receive only the preferences and the token store, not the values themselves.
    Preferences prefs(Preferences::filePathIn(hubFolder));
    prefs.setString(QStringLiteral("cloud.url"), cloud.baseUrl());
    auto tokens = FileTokenStore::load(FileTokenStore::filePathIn(hubFolder), prefs);
    awaitTask(tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), QStringLiteral("hub-token")));
    AppDatabase database(hubFolder);
    SyncWriteContext writer(database, DeviceIdentity{hubId, branchId}, OutboxTarget::cloud);
    TicketService tickets(database, writer);
    OnlineOrderRepository repository(database, writer, tickets, [] {});
    OnlineOrderService::Parts parts;
    parts.database = &database;
    parts.repository = &repository;
    parts.cloud = std::make_unique<CloudClient>(cloud.baseUrl(), QStringLiteral("hub-token"));
    parts.signedInUser = [] { return std::optional<QString>(QStringLiteral("user-1")); };
    parts.tillTexts = [] { return OnlineTillTexts::forLanguage(false); };
    parts.clock = SystemClock::shared();
    parts.scheduler = QtScheduler::shared();
    // The parts hold plain pointers to the database and the repository, which are declared earlier
    // and so outlive the service.
    OnlineOrderService service(std::move(parts));

    CloudServicesContext context;
    context.database = &database;
    context.writer = &writer;
    context.identity = DeviceIdentity{hubId, branchId};
    context.mode = DeviceMode::hub;
    context.prefs = &prefs;
    context.tokens = tokens.get();
    context.clock = SystemClock::shared();
    context.scheduler = QtScheduler::shared();
    // This is the link from the cloud connection to the order service. The service is captured by
    // reference, so it has to be declared before the cloud services that keep the callback.
    context.refreshOnlineOrders = [&service] { service.requestRefresh(); };
    CloudServices services(std::move(context));
    services.start();
    service.start();
    // The channel may not exist yet just after the start, so the pointer is tested before it is
    // asked. An order injected before the connection stands could miss its wake-up.
    if (!waitUntil([&] { return services.realtime() && services.realtime()->isConnected(); })) {
        std::fprintf(stderr, "the main register did not connect to the test cloud\n");
        return 1;
    }

    // The newest order's card, drawn as the online-orders page draws it.
    QWidget screen;
    screen.resize(1280, 800);
    screen.show();
    QString painted;
    repository.watchOnlineOrders(&screen, [&](const QList<OnlineOrderEntry>& entries) {
        // The watch can deliver a list without orders, as before the first injection, and first()
        // needs at least one entry.
        if (entries.isEmpty())
            return;
        auto* card = new OnlineOrderCard(entries.first(), false, &screen);
        card->resize(360, 150);
        card->show();
        (void)screen.grab();
        // Set only after the grab has rendered the card, so a round that sees its id here knows
        // that the painting is done.
        painted = entries.first().order.id();
        // The card goes once control is back in the event loop, so that cards do not pile up on
        // the screen over the rounds.
        card->deleteLater();
    });

    std::vector<qint64> chainNs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        const QString id = QStringLiteral("order-%1").arg(round);
        timer.start();
        orders.inject(TestCloudOnlineOrders::sampleOrder(id), true);
        // Compares the id and not just whether something was painted, as a late delivery for an
        // earlier order would otherwise end the round too soon.
        if (!waitUntil([&] { return painted == id; })) {
            std::fprintf(stderr, "no card for %s\n", qPrintable(id));
            return 1;
        }
        if (round >= warmUpRounds)
            chainNs.push_back(timer.nsecsElapsed());
    }
    service.stop();
    services.stop();

    // The floor: a realtime round trip, a page GET, an ack POST and one commit of an order row.
    CloudClient bare(cloud.baseUrl(), QStringLiteral("hub-token"));
    const QJsonObject config = awaitTask(getRealtimeConfig(bare));
    QWebSocket socket;
    bool established = false;
    bool ponged = false;
    // One handler serves both waits: the greeting that ends the connection set-up, and the pong
    // that ends each round trip. Other events are ignored.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QString event =
            QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("event")).toString();
        if (event == QLatin1String("pusher:connection_established"))
            established = true;
        else if (event == QLatin1String("pusher:pong"))
            ponged = true;
    });
    socket.open(*realtimeSocketUrl(config));
    if (!waitUntil([&] { return established; }))
        return 1;
    std::vector<qint64> floorNs;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        const QString id = QStringLiteral("order-%1").arg(round);
        timer.start();
        // Cleared before the ping goes out, or the pong of the last round would satisfy the wait.
        ponged = false;
        socket.sendTextMessage(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        waitUntil([&] { return ponged; });
        (void)awaitTask(fetchOnlineOrderPage(bare, qint64(rounds + warmUpRounds)));
        // These ids are the ones injected in the loop above, so the test cloud has an order to
        // acknowledge for each round.
        awaitTask(postOrderAction(bare, id, QStringLiteral("ack"), {}));
        OnlineOrdersCompanion row;
        // The floor writes to the same database as the measured run; the prefix keeps its rows
        // apart from the orders stored there, so order-5 is joined by floor-order-5 and not
        // overwritten.
        row.backendOrderId = QStringLiteral("floor-") + id;
        row.platform = QStringLiteral("p1");
        row.externalCode = QStringLiteral("EXT-") + id;
        row.status = QStringLiteral("RECEIVED");
        row.total = qint64(5000);
        row.unifiedPayloadJson = QStringLiteral("{}");
        row.receivedAt = SystemClock::shared()->nowMs();
        // Goes through the same writer as the program's own rows, so the floor includes the cost
        // of that write path and not just of a bare insert.
        awaitTask(writer.recordUpsert(database.onlineOrders(), row, QStringLiteral("floor-") + id));
        if (round >= warmUpRounds)
            floorNs.push_back(timer.nsecsElapsed());
    }

    const qint64 chainMedian = branchbench::percentile(chainNs, 0.5);
    const qint64 chainP99 = branchbench::percentile(chainNs, 0.99);
    const qint64 floorMedian = branchbench::percentile(floorNs, 0.5);
    const qint64 floorP99 = branchbench::percentile(floorNs, 0.99);
    std::printf("one online order, the test cloud to its card on the main register, %d rounds\n", rounds);
    std::printf(
        "  floor (realtime round trip + page GET + ack POST + commit): median %6.3f ms  p99 %6.3f ms\n",
        floorMedian / 1e6, floorP99 / 1e6);
    std::printf(
        "  injected to card painted:                                   median %6.3f ms  p99 %6.3f ms\n",
        chainMedian / 1e6, chainP99 / 1e6);
    // The cast makes this a division of doubles; on the whole nanosecond counts, 5 over 2 would
    // print as 2.00 and not 2.50.
    std::printf("  ratio: median %5.2f x, p99 %5.2f x\n", double(chainMedian) / floorMedian,
                double(chainP99) / floorP99);
    reportResult(benchGoals::onlineOrder, chainP99 / 1e6, floorP99 / 1e6, "ms");
    return 0;
}
