// Prints how long one change takes from device A to device B through the main register over
// loopback: from A's write until B has committed it, B woken by the hub's socket message (median
// and p99). The floor, measured in the same run, is a bare WebSocket round trip on loopback plus
// one SQLite commit through the database worker. Goal: p99 at most 3x the floor's.
#include "BranchBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

namespace {

constexpr int rounds = 300;
constexpr int warmUpRounds = 20;

// Runs the event loop until `done` says so.
template <typename Sender, typename Signal>
void waitFor(const Sender* sender, Signal signal, const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    branchbench::Hub hub(branchbench::folder(dir, QStringLiteral("hub")));
    branchbench::Device a(branchbench::folder(dir, QStringLiteral("a")), hub);
    branchbench::Device b(branchbench::folder(dir, QStringLiteral("b")), hub);
    a.startEngine();
    b.startEngine();
    if (!waitUntil([&] { return a.engine->hubSocketOpen() && b.engine->hubSocketOpen(); })) {
        std::fprintf(stderr, "the devices did not connect\n");
        return 1;
    }

    bool arrived = false;
    QObject::connect(b.database.get(), &Database::tablesChanged, [&](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("products")))
            arrived = true;
    });
    std::vector<qint64> chainNs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        waitUntil([&] { return !a.engine->isBusy() && !b.engine->isBusy(); });
        arrived = false;
        ValueMap values{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                        {QStringLiteral("name"), QStringLiteral("Ürün %1").arg(round)},
                        {QStringLiteral("base_price"), 1000 + round}};
        timer.start();
        awaitTask(a.context->recordUpsert(a.database->products(), values));
        waitFor(b.database.get(), &Database::tablesChanged, [&] { return arrived; });
        if (round >= warmUpRounds)
            chainNs.push_back(timer.nsecsElapsed());
    }

    // The floor: an echo over a bare WebSocket, then one commit.
    QWebSocketServer echo(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    echo.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&echo, &QWebSocketServer::newConnection, [&] {
        QWebSocket* peer = echo.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer,
                         [peer](const QString& message) { peer->sendTextMessage(message); });
    });
    QWebSocket client;
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(echo.serverPort())));
    waitFor(&client, &QWebSocket::connected,
            [&] { return client.state() == QAbstractSocket::ConnectedState; });
    AppDatabase scratch(branchbench::folder(dir, QStringLiteral("floor")));
    bool echoed = false;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&] { echoed = true; });
    std::vector<qint64> floorNs;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        echoed = false;
        timer.start();
        client.sendTextMessage(QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(round));
        waitFor(&client, &QWebSocket::textMessageReceived, [&] { return echoed; });
        SqlParams params{SqlValue(qint64(round))};
        awaitTask(scratch.execute(
            QStringLiteral("INSERT OR REPLACE INTO sync_cursors (peer, last_pulled_seq) VALUES ('X', ?)"),
            params));
        if (round >= warmUpRounds)
            floorNs.push_back(timer.nsecsElapsed());
    }

    const qint64 chainMedian = branchbench::percentile(chainNs, 0.5);
    const qint64 chainP99 = branchbench::percentile(chainNs, 0.99);
    const qint64 floorMedian = branchbench::percentile(floorNs, 0.5);
    const qint64 floorP99 = branchbench::percentile(floorNs, 0.99);
    std::printf("one change, device A to device B through the hub, %d rounds\n", rounds);
    std::printf("  floor (WebSocket round trip + commit): median %6.3f ms  p99 %6.3f ms\n", floorMedian / 1e6,
                floorP99 / 1e6);
    std::printf("  A's write to B's commit:               median %6.3f ms  p99 %6.3f ms\n", chainMedian / 1e6,
                chainP99 / 1e6);
    std::printf("  ratio: median %5.2f x, p99 %5.2f x (goal: p99 at most 3x)\n",
                double(chainMedian) / floorMedian, double(chainP99) / floorP99);
    return 0;
}
