// Prints how long a call takes from the caller-ID phone's POST "/caller/ring" on the main
// register to its card painted on a paired terminal woken by the hub's socket (median and p99).
// The floor, measured in the same run, is the protocol's own steps done bare on loopback: one
// HTTP POST answered at once, one SQLite commit through the database worker, one WebSocket
// message and one HTTP GET. Goal: p99 at most 3x the floor's.
#include "../support/BenchGoals.h"
#include "BranchBench.h"
#include "channels/CallerIdService.h"
#include "channels/ui/IncomingCallOverlay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

namespace {

// Times a ring from the phone's POST on the hub to the painted card on a terminal, then the bare
// steps of the same protocol, and compares the two. Hub, terminal and phone live in one process
// and talk over loopback, so every wait has to keep the event loop turning. The terminal must have
// its socket open and the phone its token before the first ring. Both loops drop their warm-up
// rounds and fill a list of nanoseconds each, from which the medians and 99th percentiles are
// taken.
constexpr int rounds = 200;
// Run in full but not recorded, so that first-use costs stay out of the figures: rounds 0 to 19
// are dropped and 20 to 219 kept.
constexpr int warmUpRounds = 20;

// The main register with the caller-ID service behind its ring route.
struct RingingHub
{
    explicit RingingHub(const QString& path)
        : database(path)
        , context(database, DeviceIdentity{newId(), newId()}, OutboxTarget::cloud)
        , calls(std::make_shared<CallerIdService>(database, context, SystemClock::shared()))
        , server(database, context, services(calls))
    {
        // Port 0 lets the system pick a free port, so the bench does not collide with a running
        // program; the URLs are built from the port that comes back.
        port = awaitTask(server.startHttp(QHostAddress(QHostAddress::LocalHost), 0));
    }
    static HubServer::Services services(std::shared_ptr<CallerIdService> handler)
    {
        // The handler arrives as a copy of the shared pointer, so the server and the hub's own
        // member share the service.
        HubServer::Services made;
        made.callerRingHandler = std::move(handler);
        return made;
    }
    // The order of these members matters: each is built from the ones above it, and destruction
    // runs the other way, so the server goes before the service, context and database it was
    // given.
    AppDatabase database;
    SyncWriteContext context;
    std::shared_ptr<CallerIdService> calls;
    HubServer server;
    quint16 port = 0;
};

// Sends and waits for the answer; false when none came.
bool exchange(QNetworkAccessManager& network,
              const QByteArray& method,
              const QUrl& url,
              const QByteArray& body,
              const QByteArray& authorization = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!authorization.isEmpty())
        request.setRawHeader("authorization", authorization);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // A reply that has already finished will not send its signal again, and the loop would then
    // wait for ever.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Any status other than 200 counts as a failure too. Without an answer the attribute is empty
    // and reads as 0, which gives false as well.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// Pairs a made-up phone with the hub's current pairing code and returns the token that later rings
// carry. An answer that is not JSON, or has no token in it, ends as an empty string, which main
// checks for.
QString pairCaller(QNetworkAccessManager& network, RingingHub& hub)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("code"), hub.server.currentPairingCode()},
                                  {QStringLiteral("deviceId"), newId()},
                                  {QStringLiteral("deviceName"), QStringLiteral("Telefon")}})
            .toJson(QJsonDocument::Compact);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/caller/pair").arg(hub.port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("token")).toString();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is built, as that is when Qt picks its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    RingingHub hub(branchbench::folder(dir, QStringLiteral("hub")));
    branchbench::Device terminal(branchbench::folder(dir, QStringLiteral("terminal")),
                                 hub.server.currentPairingCode(), hub.port);
    terminal.startEngine();
    // Without this wait the first rings could come before the terminal has the socket that is
    // meant to wake it.
    if (!waitUntil([&] { return terminal.engine->hubSocketOpen(); })) {
        std::fprintf(stderr, "the terminal did not connect\n");
        return 1;
    }
    QNetworkAccessManager network;
    const QString token = pairCaller(network, hub);
    if (token.isEmpty()) {
        std::fprintf(stderr, "the phone did not pair\n");
        return 1;
    }

    // The terminal's screen with the calls over it.
    QWidget screen;
    screen.resize(1280, 800);
    screen.show();
    // This service works on the terminal's own database, not the hub's, so a card on the overlay
    // shows that the call has come across.
    CallerIdService terminalCalls(*terminal.database, *terminal.context, SystemClock::shared());
    IncomingCallServices services;
    services.calls = &terminalCalls;
    services.clock = SystemClock::shared();
    services.signedInUser = [] { return std::optional<QString>(); };
    auto* overlay = new IncomingCallOverlay(std::move(services), &screen);

    const QUrl ringUrl(QStringLiteral("http://127.0.0.1:%1/caller/ring").arg(hub.port));
    const QByteArray authorization = "Device " + token.toUtf8();
    std::vector<qint64> chainNs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        // Lets the sync work of the previous round finish first, so that it is not counted in this
        // one.
        waitUntil([&] { return !terminal.engine->isBusy(); });
        // A new id for each round lets the wait below tell this round's card from one still shown
        // from an earlier ring.
        const QString id = QStringLiteral("bench-%1").arg(round);
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("phone"),
                                                           QStringLiteral("0532 %1").arg(1000000 + round)},
                                                          {QStringLiteral("id"), id}})
                                    .toJson(QJsonDocument::Compact);
        // The clock starts after the body is built, so the time covers the POST and its answer,
        // the way to the terminal and the painting, but not the making of the request.
        timer.start();
        if (!exchange(network, "POST", ringUrl, body, authorization)) {
            std::fprintf(stderr, "the ring was refused\n");
            return 1;
        }
        if (!waitUntil([&] {
                return !overlay->shownCalls().isEmpty() && overlay->shownCalls().first().call.id == id;
            })) {
            std::fprintf(stderr, "no card for %s\n", qPrintable(id));
            return 1;
        }
        (void)screen.grab();
        // The grab above renders the screen before it returns, so the card has been painted when
        // the time is read.
        if (round >= warmUpRounds)
            chainNs.push_back(timer.nsecsElapsed());
    }

    // The floor: a bare POST and GET, one commit and one WebSocket echo.
    QHttpServer bare;
    // The two routes answer with fixed JSON and touch no database, so they cost little more than
    // the HTTP exchange itself.
    bare.route(QStringLiteral("/ring"), QHttpServerRequest::Method::Post, [] {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
    });
    bare.route(QStringLiteral("/pull"), QHttpServerRequest::Method::Get, [] {
        return QHttpServerResponse(
            QJsonObject{{QStringLiteral("changes"), QJsonArray()}, {QStringLiteral("lastSeq"), 1}});
    });
    const quint16 barePort = bare.listen(QHostAddress(QHostAddress::LocalHost), 0);
    if (barePort == 0)
        return 1;
    QWebSocketServer echo(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    echo.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&echo, &QWebSocketServer::newConnection, [&] {
        QWebSocket* peer = echo.nextPendingConnection();
        // The peer is also the context of the connection, so the lambda cannot run after the
        // socket it points to is gone.
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer,
                         [peer](const QString& message) { peer->sendTextMessage(message); });
    });
    QWebSocket socket;
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(echo.serverPort())));
    // The handshake is done before the rounds begin, so each of them pays for a message and not
    // for a connection.
    waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    bool echoed = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&] { echoed = true; });
    // A database in a folder of its own keeps the floor's commits apart from those of the hub and
    // the terminal.
    AppDatabase scratch(branchbench::folder(dir, QStringLiteral("floor")));
    std::vector<qint64> floorNs;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        timer.start();
        exchange(network, "POST", QUrl(QStringLiteral("http://127.0.0.1:%1/ring").arg(barePort)),
                 R"({"phone":"0532 1000000"})");
        SqlParams params{SqlValue(qint64(round))};
        // Awaited before the message is sent: the floor's steps run strictly one after another, so
        // their times add up.
        awaitTask(scratch.execute(
            QStringLiteral("INSERT OR REPLACE INTO sync_cursors (peer, last_pulled_seq) VALUES ('X', ?)"),
            params));
        // Must be cleared before sending; left true from the last round, it would end the wait at
        // once.
        echoed = false;
        socket.sendTextMessage(QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(round));
        waitUntil([&] { return echoed; });
        exchange(network, "GET", QUrl(QStringLiteral("http://127.0.0.1:%1/pull").arg(barePort)), {});
        if (round >= warmUpRounds)
            floorNs.push_back(timer.nsecsElapsed());
    }

    // With 200 recorded rounds the 99th percentile rests on the slowest few, so one stall of the
    // machine can move it while the median hardly changes.
    const qint64 chainMedian = branchbench::percentile(chainNs, 0.5);
    const qint64 chainP99 = branchbench::percentile(chainNs, 0.99);
    const qint64 floorMedian = branchbench::percentile(floorNs, 0.5);
    const qint64 floorP99 = branchbench::percentile(floorNs, 0.99);
    std::printf("one call, the phone's ring to its card on a paired terminal, %d rounds\n", rounds);
    std::printf("  floor (POST + commit + socket message + GET): median %6.3f ms  p99 %6.3f ms\n",
                floorMedian / 1e6, floorP99 / 1e6);
    std::printf("  ring to card painted:                          median %6.3f ms  p99 %6.3f ms\n",
                chainMedian / 1e6, chainP99 / 1e6);
    std::printf("  ratio: median %5.2f x, p99 %5.2f x\n", double(chainMedian) / floorMedian,
                double(chainP99) / floorP99);
    // The goal is judged on the 99th percentiles, not the medians. The times are nanoseconds, and
    // dividing by 1e6 gives milliseconds with their fraction: 2500000 becomes 2.5.
    reportResult(benchGoals::callerRing, chainP99 / 1e6, floorP99 / 1e6, "ms");
    return 0;
}
