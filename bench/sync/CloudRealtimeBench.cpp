// Prints the latency from a change reaching the test cloud from another origin until the main
// register has committed it, woken by the realtime channel (event, pull, apply), next to its
// floor measured in the same run: one realtime round trip on the test cloud's socket (ping to
// pong) plus one SQLite commit through the write path. Median and p99 of each.
#include "../support/BenchGoals.h"
#include "../support/ServiceBenchProcess.h"
#include "TestCloudServer.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "data/tables/OutboxTable.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"
#include "sync/OutboxChange.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudServices.h"
#include "sync/cloud/CloudSyncService.h"
#include "sync/cloud/RealtimeChannel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounds run before recording starts, in both loops below: with 20 of them, 320 rounds run and the
// last 300 are kept, so first-use costs stay out of the figures.
constexpr int warmUp = 20;
constexpr int samples = 300;

// Both origins write for this one branch and differ only in device id. QStringLiteral keeps its
// data in the binary, so these globals take no heap memory before main has tuned the heap.
const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
const QString hubId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000a1");
const QString otherId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000f1");

QString folder(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path;
}

// Writes one product through the write path and returns once the write is done, so a caller can
// time the whole call as one commit. The price follows `i`, so successive rounds differ.
QString product(SyncWriteContext& context,
                AppDatabase& database,
                int i,
                std::optional<QString> id = std::nullopt)
{
    ProductsCompanion changes;
    changes.categoryId = QStringLiteral("cat-1");
    changes.name = QStringLiteral("Ürün %1").arg(i);
    changes.basePrice = 100 + i;
    QString result;
    // The coroutine reads its captures through this closure and by reference, so `write` and the
    // locals must outlive it; awaitTask below holds the function here until it has finished.
    auto write = [&]() -> QCoro::Task<void> {
        result = co_await context.recordUpsert(database.products(), changes, id);
    };
    awaitTask(write());
    return result;
}

// Both in milliseconds.
struct Figures
{
    double median = 0;
    double p99 = 0;
};

// Takes the list by value, so sorting leaves the caller's in measured order. It needs at least one
// value.
Figures figures(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) {
        // Nearest rank: of 300 values, q = 0.5 gives ceil(150) - 1 = index 149, and q = 0.99 gives
        // index 296, which leaves three larger values above it.
        const qsizetype index =
            std::clamp<qsizetype>(qsizetype(std::ceil(q * values.size())) - 1, 0, values.size() - 1);
        return values[index];
    };
    return {at(0.5), at(0.99)};
}

void print(const char* name, const Figures& f)
{
    std::printf("  %-44s median %7.3f ms   p99 %7.3f ms\n", name, f.median, f.p99);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first: the sockets, timers and awaited tasks below need its application object, and
    // the databases its folder.
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    TestCloudServer cloud;
    // One token for each device id, so the cloud can tell the main register's requests from those
    // of the other origin.
    cloud.addHubToken(QStringLiteral("hub-token"), hubId);
    cloud.addHubToken(QStringLiteral("other-token"), otherId);

    const QString hubFolder = folder(dir, "hub");
    Preferences prefs(Preferences::filePathIn(hubFolder));
    // The services below are handed no address or token directly, only these preferences and the
    // token store, so both are filled before the services are built.
    prefs.setString(QStringLiteral("cloud.url"), cloud.baseUrl());
    auto tokens = FileTokenStore::load(FileTokenStore::filePathIn(hubFolder), prefs);
    awaitTask(tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), QStringLiteral("hub-token")));
    AppDatabase hubDb(hubFolder);
    SyncWriteContext hubContext(hubDb, DeviceIdentity{hubId, branchId}, OutboxTarget::cloud);

    AppDatabase otherDb(folder(dir, "other"));
    SyncWriteContext otherContext(otherDb, DeviceIdentity{otherId, branchId}, OutboxTarget::cloud);
    CloudClient other(cloud.baseUrl(), QStringLiteral("other-token"));

    CloudServicesContext context;
    // These are raw pointers to locals declared before `services`, which is therefore destroyed
    // first and never outlives them.
    context.database = &hubDb;
    context.writer = &hubContext;
    context.identity = DeviceIdentity{hubId, branchId};
    context.mode = DeviceMode::hub;
    context.prefs = &prefs;
    context.tokens = tokens.get();
    context.clock = SystemClock::shared();
    context.scheduler = QtScheduler::shared();
    CloudServices services(std::move(context));
    services.start();
    // Waits for the first sync as well as the socket, so that the start-up pull does not fall into
    // a measured round.
    if (!waitUntil([&] {
            return services.realtime()->isConnected() &&
                   services.cloudSync()->status().lastSyncAt.has_value();
        })) {
        std::fprintf(stderr, "the main register did not connect to the test cloud\n");
        return 1;
    }

    // Latency: stored in the cloud -> committed in the main register's database.
    QElapsedTimer clock;
    // Started once and never restarted: every time below is in nanoseconds from here, so any two
    // can be subtracted. Zero means not seen yet in this round.
    clock.start();
    qint64 storedAt = 0;
    qint64 committedAt = 0;
    QObject::connect(&cloud, &TestCloudServer::changesStored, [&] { storedAt = clock.nsecsElapsed(); });
    QObject::connect(&hubDb, &Database::tablesChanged, [&](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("products")))
            committedAt = clock.nsecsElapsed();
    });
    qint64 pullAt = 0;
    QObject::connect(&cloud, &TestCloudServer::requestReceived, [&](const QString& path) {
        // Keeps the first pull after the reset; a later one in the same round does not move it.
        if (path == QLatin1String("/sync/pull") && pullAt == 0)
            pullAt = clock.nsecsElapsed();
    });
    QList<double> toPull;
    QList<double> latency;
    for (int i = 0; i < warmUp + samples; ++i) {
        product(otherContext, otherDb, i);
        QList<OutboxEntry> rows;
        auto read = [&]() -> QCoro::Task<void> {
            // The highest seq is the row that the write just above added to the outbox.
            rows = co_await otherDb.select(otherDb.outbox(), QStringLiteral("ORDER BY seq DESC LIMIT 1"));
        };
        awaitTask(read());
        // Reset before the push, not after: the register can be woken and commit while the push is
        // still being awaited, and a later reset would wipe that mark and leave the wait below
        // without its signal.
        storedAt = committedAt = pullAt = 0;
        awaitTask(other.push(PushRequest{otherId, {changeFromOutboxRow(rows.first())}}));
        if (!waitUntil([&] { return committedAt > 0; })) {
            std::fprintf(stderr, "change %d never reached the main register\n", i);
            return 1;
        }
        if (i >= warmUp) {
            // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
            latency.append(double(committedAt - storedAt) / 1e6);
            toPull.append(double(pullAt - storedAt) / 1e6);
        }
    }
    // Stopped before the floor is measured, so the register's own sync work does not run beside
    // the bare steps.
    services.stop();

    // Floor: a realtime round trip on the test cloud's socket, and one commit.
    CloudClient hub(cloud.baseUrl(), QStringLiteral("hub-token"));
    QJsonObject config;
    auto fetch = [&]() -> QCoro::Task<void> { config = co_await getRealtimeConfig(hub); };
    awaitTask(fetch());
    QWebSocket socket;
    bool established = false;
    qint64 pongAt = 0;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QString event =
            QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("event")).toString();
        // Pings are sent only after this event, so the connection's set-up stays out of the round
        // trips.
        if (event == QLatin1String("pusher:connection_established"))
            established = true;
        else if (event == QLatin1String("pusher:pong"))
            pongAt = clock.nsecsElapsed();
    });
    socket.open(*realtimeSocketUrl(config));
    if (!waitUntil([&] { return established; }))
        return 1;
    QList<double> roundTrip;
    QList<double> commit;
    QList<double> httpPull; // for reading the figures: the HTTP round trip that the floor leaves out
    for (int i = 0; i < warmUp + samples; ++i) {
        // Cleared before sending, so that the previous round's pong cannot end this wait.
        pongAt = 0;
        const qint64 sentAt = clock.nsecsElapsed();
        socket.sendTextMessage(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        if (!waitUntil([&] { return pongAt > 0; }))
            return 1;
        const qint64 writeAt = clock.nsecsElapsed();
        product(hubContext, hubDb, i);
        const qint64 writtenAt = clock.nsecsElapsed();
        // Asks from the cloud's last seq, so no changes come back and the time is that of the HTTP
        // exchange alone.
        awaitTask(hub.pull(cloud.lastSeq()));
        const qint64 pulledAt = clock.nsecsElapsed();
        if (i >= warmUp) {
            // `writtenAt` both ends the commit and starts the pull, so the two intervals do not
            // overlap.
            httpPull.append(double(pulledAt - writtenAt) / 1e6);
            roundTrip.append(double(pongAt - sentAt) / 1e6);
            commit.append(double(writtenAt - writeAt) / 1e6);
        }
    }
    QList<double> floor;
    // Added round by round, so the p99 is that of the sums and not the sum of two p99s: rounds of
    // 0.2 + 1.0 and 0.9 + 0.3 both give 1.2, while the worst of each would add up to 1.9.
    for (qsizetype i = 0; i < roundTrip.size(); ++i)
        floor.append(roundTrip[i] + commit[i]);

    const Figures ours = figures(latency);
    const Figures base = figures(floor);
    std::printf(
        "%d changes from another origin through the test cloud to the main register, woken by realtime\n",
        samples);
    print("cloud -> committed at the main register", ours);
    print("  stored -> pull request at the cloud", figures(toPull));
    print("floor: realtime round trip + one commit", base);
    print("  realtime round trip", figures(roundTrip));
    print("  one commit through the write path", figures(commit));
    print("(an empty pull over HTTP, not in the floor)", figures(httpPull));
    std::printf("  ratio: median %.2fx   p99 %.2fx\n", ours.median / base.median, ours.p99 / base.p99);
    // The result is reported on the p99s; the medians are only printed.
    reportResult(benchGoals::cloudRealtime, ours.p99, base.p99, "ms");
    return 0;
}
