// Prints how long one change takes from device A to device B through the main register over
// loopback: from A's write until B has committed it, B woken by the hub's socket message (median
// and p99). The floor, measured in the same run, is the chain's fixed steps done bare: three
// commits of one row through the write path, two HTTP exchanges of the same sizes on loopback and
// one WebSocket message.
#include "../support/BenchGoals.h"
#include "../support/ServiceBenchProcess.h"
#include "BranchBench.h"
#include "HubBench.h"
#include "ProductChanges.h"
#include "sync/PullResponse.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"
#include "sync/engine/HubSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <iterator>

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

using hubbench::HubDatabase;

// The median of the values seen (those at or above zero), in milliseconds.
double seenMedianMs(const std::vector<qint64>& values)
{
    std::vector<qint64> seen;
    std::copy_if(values.begin(), values.end(), std::back_inserter(seen),
                 [](qint64 value) { return value >= 0; });
    return seen.empty() ? -1 : branchbench::percentile(seen, 0.5) / 1e6;
}

// When each step of one round was seen on this thread, in nanoseconds from A's write; -1 when not.
struct ChainMarks
{
    qint64 aCommitted = -1;
    qint64 hubCommitted = -1;
    qint64 bTold = -1;
};

// A bare WebSocket connection on loopback: `deliver` sends one message from the server's side and
// returns when the client has it.
class BareSocket
{
public:
    BareSocket()
    {
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection,
                         [this] { m_peer = m_server.nextPendingConnection(); });
        QObject::connect(&m_client, &QWebSocket::textMessageReceived, [this] { m_received = true; });
        m_client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort())));
        waitUntil(
            [this] { return m_peer != nullptr && m_client.state() == QAbstractSocket::ConnectedState; });
    }
    void deliver(const QString& message)
    {
        m_received = false;
        m_peer->sendTextMessage(message);
        waitFor(&m_client, &QWebSocket::textMessageReceived, [this] { return m_received; });
    }

private:
    QWebSocketServer m_server{QStringLiteral("floor"), QWebSocketServer::NonSecureMode};
    QWebSocket m_client;
    QWebSocket* m_peer = nullptr;
    bool m_received = false;
};
} // namespace

int main(int argc, char** argv)
{
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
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
    ChainMarks marks;
    std::vector<ChainMarks> markedRounds;
    const auto mark = [&timer](qint64& step) {
        if (step < 0)
            step = timer.nsecsElapsed();
    };
    QObject::connect(a.database.get(), &Database::tablesChanged, [&](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("products")))
            mark(marks.aCommitted);
    });
    QObject::connect(&hub.database, &Database::tablesChanged, [&](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("products")))
            mark(marks.hubCommitted);
    });
    if (const HubSocket* socket = b.engine->findChild<HubSocket*>())
        QObject::connect(socket, &HubSocket::messageReceived, [&] { mark(marks.bTold); });
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        waitUntil([&] { return !a.engine->isBusy() && !b.engine->isBusy(); });
        arrived = false;
        marks = {};
        ValueMap values{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                        {QStringLiteral("name"), QStringLiteral("Ürün %1").arg(round)},
                        {QStringLiteral("base_price"), 1000 + round}};
        timer.start();
        awaitTask(a.context->recordUpsert(a.database->products(), values));
        waitFor(b.database.get(), &Database::tablesChanged, [&] { return arrived; });
        if (round >= warmUpRounds) {
            chainNs.push_back(timer.nsecsElapsed());
            markedRounds.push_back(marks);
        }
    }

    // The floor: the chain's own fixed steps done bare, in its order. A's commit, the push's HTTP
    // exchange, the hub's commit, the hub's WebSocket message, the pull's HTTP exchange and B's
    // commit; the commits through the write path, the exchanges of the same sizes on loopback.
    const QString floorDevice = newId();
    const QList<ChangeRecord> one = productChanges(1, floorDevice, hub.context.branchId());
    const QByteArray pushBody = PushRequest{floorDevice, one}.toJson();
    const QByteArray pushAnswer = PushResponse{{one.first().changeId}, {}, 1}.toJson();
    const QByteArray pullAnswer = PullResponse{one, 1, false, 1}.toJson();
    hubbench::BareHttpServer http(pushAnswer, pullAnswer);
    hubbench::LeanClient httpClient(http.port());
    BareSocket socket;
    HubDatabase scratch(branchbench::folder(dir, QStringLiteral("floor")));
    const auto commitOne = [&](int round) {
        ValueMap values{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                        {QStringLiteral("name"), QStringLiteral("Ürün %1").arg(round)},
                        {QStringLiteral("base_price"), 1000 + round}};
        awaitTask(scratch.context.recordUpsert(scratch.database.products(), values));
    };
    const QString pullTarget = QStringLiteral("/sync/pull?since=0&limit=%1").arg(HubClient::pullLimit);
    std::vector<qint64> floorNs;
    constexpr int floorSteps = 6;
    std::vector<qint64> floorStepNs[floorSteps];
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        qint64 stepEnds[floorSteps];
        timer.start();
        commitOne(round);
        stepEnds[0] = timer.nsecsElapsed();
        httpClient.send("POST", QStringLiteral("/sync/push"), pushBody, QStringLiteral("token"));
        stepEnds[1] = timer.nsecsElapsed();
        commitOne(round);
        stepEnds[2] = timer.nsecsElapsed();
        socket.deliver(QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(round));
        stepEnds[3] = timer.nsecsElapsed();
        httpClient.send("GET", pullTarget, {}, QStringLiteral("token"));
        stepEnds[4] = timer.nsecsElapsed();
        commitOne(round);
        stepEnds[5] = timer.nsecsElapsed();
        if (round >= warmUpRounds) {
            floorNs.push_back(stepEnds[floorSteps - 1]);
            for (int step = 0; step < floorSteps; ++step)
                floorStepNs[step].push_back(stepEnds[step] - (step > 0 ? stepEnds[step - 1] : 0));
        }
    }

    const qint64 chainMedian = branchbench::percentile(chainNs, 0.5);
    const qint64 chainP99 = branchbench::percentile(chainNs, 0.99);
    const qint64 floorMedian = branchbench::percentile(floorNs, 0.5);
    const qint64 floorP99 = branchbench::percentile(floorNs, 0.99);
    std::printf("one change, device A to device B through the hub, %d rounds\n", rounds);
    std::printf("  floor (the chain's steps done bare):   median %6.3f ms  p99 %6.3f ms\n", floorMedian / 1e6,
                floorP99 / 1e6);
    std::printf("  A's write to B's commit:               median %6.3f ms  p99 %6.3f ms\n", chainMedian / 1e6,
                chainP99 / 1e6);
    std::vector<qint64> aCommitted, hubCommitted, bTold;
    for (const ChainMarks& marked : markedRounds) {
        aCommitted.push_back(marked.aCommitted);
        hubCommitted.push_back(marked.hubCommitted);
        bTold.push_back(marked.bTold);
    }
    std::printf(
        "  the chain's steps, median time from A's write: A's commit %.3f ms, the main register's commit "
        "%.3f ms, B told by the socket %.3f ms, B's commit %.3f ms\n",
        seenMedianMs(aCommitted), seenMedianMs(hubCommitted), seenMedianMs(bTold), chainMedian / 1e6);
    std::printf(
        "  the floor's steps, median each: commit %.3f ms, push exchange %.3f ms, commit %.3f ms, socket "
        "message %.3f ms, pull exchange %.3f ms, commit %.3f ms\n",
        seenMedianMs(floorStepNs[0]), seenMedianMs(floorStepNs[1]), seenMedianMs(floorStepNs[2]),
        seenMedianMs(floorStepNs[3]), seenMedianMs(floorStepNs[4]), seenMedianMs(floorStepNs[5]));
    std::printf("  ratio: median %5.2f x, p99 %5.2f x\n", double(chainMedian) / floorMedian,
                double(chainP99) / floorP99);
    reportResult(benchGoals::deviceLatency, chainP99 / 1e6, floorP99 / 1e6, "ms");
    return 0;
}
