/*
 * Tests both ends of hub discovery over UDP on loopback: the responder that answers a fixed
 * request text, and the search that collects answers for a set time. Each end is first tried
 * against a plain socket, which allows malformed requests and replies, and then the two are run
 * against each other. Ports are picked by the system and read back, so no test depends on a fixed
 * one being free.
 */
#include "sync/discovery/HubDiscovery.h"

#include "support/AwaitTask.h"
#include "sync/discovery/DiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Long enough for an answer over loopback on a busy machine; the program waits 2 s.
constexpr int waitMs = 1000;

// Only the name and id vary, so two calls with the same arguments give equal values and the same
// JSON bytes to compare with.
HubInfo hubNamed(const QString& name, const QString& id)
{
    return HubInfo{name, id, QStringLiteral("branch"), 8787, std::nullopt, 1'700'000'000'000};
}

// Sends `payload` to the responder and returns what comes back within the wait.
QList<QByteArray> ask(quint16 port, const QByteArray& payload)
{
    QUdpSocket socket;
    EXPECT_TRUE(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    socket.writeDatagram(payload, QHostAddress(QHostAddress::LocalHost), port);
    QList<QByteArray> answers;
    // Returns at the first answer, so only a request that gets none costs the full wait and yields
    // an empty list.
    const bool answered = waitUntil(
        [&] {
            while (socket.hasPendingDatagrams())
                answers.append(socket.receiveDatagram().data());
            return !answers.isEmpty();
        },
        std::chrono::milliseconds(waitMs));
    Q_UNUSED(answered);
    return answers;
}

TEST(HubDiscoveryTest, TheResponderAnswersTheExactRequestOnly)
{
    DiscoveryResponder responder([] { return hubNamed(QStringLiteral("Merkez"), QStringLiteral("hub-1")); });
    responder.startResponder(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = *responder.port();
    responder.startResponder(QHostAddress(QHostAddress::LocalHost), 0); // started already: nothing
    EXPECT_EQ(responder.port(), port);

    const QByteArray reply = hubNamed(QStringLiteral("Merkez"), QStringLiteral("hub-1")).toJson();
    EXPECT_EQ(ask(port, "BREVANO_DISCOVER_V1"), QList<QByteArray>{reply});
    // Whitespace around the request is tolerated, but the next two checks show that a change of
    // case or one stray byte gets silence.
    EXPECT_EQ(ask(port, " BREVANO_DISCOVER_V1\r\n"), QList<QByteArray>{reply});
    EXPECT_TRUE(ask(port, "brevano_discover_v1").isEmpty());
    EXPECT_TRUE(ask(port, "BREVANO_DISCOVER_V1\xff").isEmpty());

    responder.stopResponder();
    // port() holds a value only while the responder runs, which is why it is dereferenced only
    // after a start.
    EXPECT_FALSE(responder.port());
}

TEST(HubDiscoveryTest, ASearchKeepsOneAnswerPerHubInTheOrderTheyFirstAnswered)
{
    // A stand-in for the network: two hubs, one of them answering twice, and noise.
    QUdpSocket network;
    ASSERT_TRUE(network.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QObject::connect(&network, &QUdpSocket::readyRead, [&] {
        // One readyRead may stand for several datagrams, so the queue is emptied each time.
        while (network.hasPendingDatagrams()) {
            const QNetworkDatagram request = network.receiveDatagram();
            ASSERT_EQ(request.data(), "BREVANO_DISCOVER_V1");
            const auto answer = [&](const QByteArray& payload) {
                network.writeDatagram(payload, request.senderAddress(), quint16(request.senderPort()));
            };
            answer(hubNamed(QStringLiteral("Merkez"), QStringLiteral("hub-1")).toJson());
            answer("not json");
            // Valid JSON, but without a branch id and port.
            answer(R"({"name":"Eksik","hubDeviceId":"hub-3"})");
            // Has all four keys, but the byte 0xff makes the name invalid UTF-8.
            answer(QByteArray("{\"name\":\"\xff\",\"hubDeviceId\":\"hub-4\",\"branchId\":\"b\",\"port\":1}"));
            answer(hubNamed(QStringLiteral("Şube"), QStringLiteral("hub-2")).toJson());
            // Repeats hub-1's id under a new name after hub-2 has answered, to tell the place of
            // an entry from its content.
            answer(hubNamed(QStringLiteral("Merkez 2"), QStringLiteral("hub-1")).toJson());
        }
    });

    const QList<HubInfo> hubs =
        awaitTask(discoverHubs(QHostAddress(QHostAddress::LocalHost), network.localPort(), waitMs));
    ASSERT_EQ(hubs.size(), 2);
    // hub-1 keeps the first place it earned with "Merkez" but carries the later answer's name. The
    // host is the address the answers came from.
    EXPECT_EQ(hubs[0], hubNamed(QStringLiteral("Merkez 2"), QStringLiteral("hub-1")).withHost("127.0.0.1"));
    EXPECT_EQ(hubs[1], hubNamed(QStringLiteral("Şube"), QStringLiteral("hub-2")).withHost("127.0.0.1"));
}

TEST(HubDiscoveryTest, ASearchFindsARunningResponder)
{
    DiscoveryResponder responder([] { return hubNamed(QStringLiteral("Merkez"), QStringLiteral("hub-1")); });
    responder.startResponder(QHostAddress(QHostAddress::LocalHost), 0);
    const QList<HubInfo> hubs =
        awaitTask(discoverHubs(QHostAddress(QHostAddress::LocalHost), *responder.port(), waitMs));
    EXPECT_EQ(hubs, QList<HubInfo>{
                        hubNamed(QStringLiteral("Merkez"), QStringLiteral("hub-1")).withHost("127.0.0.1")});
    // Nothing in the test answers on this port: the search must end with an empty list after its
    // 200 ms, not with an error.
    EXPECT_TRUE(awaitTask(discoverHubs(QHostAddress(QHostAddress::LocalHost), 9, 200)).isEmpty());
}

} // namespace
