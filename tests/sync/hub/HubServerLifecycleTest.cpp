/*
 * Exercises starting and stopping a hub server that the fixture has already put on a loopback
 * port, with a WebSocket and plain TCP listeners as witnesses. The tests cover a repeated start, a
 * stop followed by a start on the same port, and a start on a port that is already held. Order
 * matters in the restart test: the port is probed only after the stop, and released again before
 * the server asks for it.
 */
#include "core/errors/StateError.h"
#include "sync/hub/HubServerFixture.h"

#include <QTcpServer>
#include <QWebSocket>

namespace {

class HubServerLifecycleTest : public HubServerFixture
{
};

TEST_F(HubServerLifecycleTest, StartingTwiceBindsOnce)
{
    // Port 0 would let the system pick a free port, so getting m_port back shows that the second
    // call kept the existing listener.
    EXPECT_EQ(awaitTask(m_server->startHttp(QHostAddress(QHostAddress::LocalHost), 0)), m_port);
    EXPECT_EQ(m_server->port(), m_port);
    EXPECT_EQ(m_server->currentHubInfo().port, m_port);
}

TEST_F(HubServerLifecycleTest, StopFreesThePortAndClosesEverySocketAndAStartServesAgain)
{
    const QString token = pair(terminalId);
    QWebSocket socket;
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/sync/ws").arg(m_port)));
    request.setRawHeader("authorization", deviceHeader(token));
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return !m_server->connectedDeviceIds().isEmpty(); }));
    const QString code = m_server->currentPairingCode();

    m_server->stop();
    EXPECT_TRUE(m_server->connectedDeviceIds().isEmpty());
    EXPECT_FALSE(m_server->port());
    // Without a listener the hub info falls back to the default port, while port() itself is
    // empty.
    EXPECT_EQ(m_server->currentHubInfo().port, HubServer::defaultPort);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    QTcpServer squatter;
    EXPECT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), m_port));
    squatter.close();

    // The same state serves again: the code still pairs, the device reconnects.
    m_port = awaitTask(m_server->startHttp(QHostAddress(QHostAddress::LocalHost), m_port));
    // The client copies its port at construction, so a new one is built once m_port holds the
    // result of the restart.
    m_client = std::make_unique<HubTestClient>(m_port);
    EXPECT_EQ(m_server->currentPairingCode(), code);
    EXPECT_EQ(m_client->get(QStringLiteral("/sync/pull"), token).status, 200);
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return m_server->connectedDeviceIds() == QSet<QString>{terminalId}; }));
}

TEST_F(HubServerLifecycleTest, APortInUseFailsTheStart)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), 0));
    HubServer other(*m_database, *m_context, services());
    EXPECT_THROW(awaitTask(other.startHttp(QHostAddress(QHostAddress::LocalHost), squatter.serverPort())),
                 StateError);
    EXPECT_FALSE(other.port());
}

} // namespace
