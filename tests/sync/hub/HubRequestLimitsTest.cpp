// What the hub does with requests no well-behaved device sends: too large, malformed, too slow,
// sent ahead of the answer, or too many at once.
#include "sync/hub/HubServerFixture.h"

#include <QWebSocket>

namespace {

class HubRequestLimitsTest : public HubServerFixture
{
protected:
    HubServer::Services services() override
    {
        // Starts from the base settings, so the shared clock and the relaxed pairing limits stay,
        // and lowers only the limits these tests run into. Small values let a few kilobytes or a
        // handful of sockets cross them.
        HubServer::Services services = HubServerFixture::services();
        services.limits.maxHeadBytes = 2048;
        services.limits.smallBodyBytes = 1024;
        services.limits.pushBodyBytes = 64 * 1024;
        services.limits.maxConnectionsPerAddress = 6;
        services.limits.maxSocketsPerDevice = 2;
        return services;
    }

    // Content-Length is taken from the body, so it is sent as 0 for a GET with none. Headers
    // passed in extraHeaders must each bring their own CRLF, or the last one would run into
    // Content-Length.
    static QByteArray request(const QByteArray& method,
                              const QByteArray& target,
                              const QByteArray& body,
                              const QByteArray& extraHeaders = {})
    {
        return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one; after a failed connect the caller still gets a socket.
    std::unique_ptr<QTcpSocket> connectSocket()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }
};

TEST_F(HubRequestLimitsTest, RequestsTheHubWillNotReadAreRefusedWithoutEffect)
{
    const QString token = pair(terminalId);
    const QByteArray auth = "Authorization: " + deviceHeader(token) + "\r\n";
    // The padding puts this push above smallBodyBytes (1024) and well below pushBodyBytes (65536).
    // The outcome therefore depends on the token alone: 413 for the unknown one in the table, 200
    // for the paired device further down.
    const QByteArray bigPush = "{\"deviceId\":\"" + terminalId.toUtf8() + "\",\"changes\":[],\"pad\":\"" +
                               QByteArray(2000, 'x') + "\"}";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int status;
        QByteArray error;
    };
    // Sizes sit one byte past their limit where it matters: 1025 against 1024, and 64 * 1024 + 1
    // against 64 * 1024. The garbage case gives its length, 3 + 8 + 4 = 15, because its leading
    // zero byte would end a plain C string. The non-ASCII target is split into two literals
    // because the a of "alth" is a hex digit and would be read as part of the \xa9 escape.
    const Case cases[] = {
        {"a head beyond its limit", "GET /health HTTP/1.1\r\nX-Pad: " + QByteArray(4000, 'a') + "\r\n\r\n",
         431, "HEADERS_TOO_LARGE"},
        {"a body beyond its route's limit", request("POST", "/pair", QByteArray(1025, ' ')), 413,
         "PAYLOAD_TOO_LARGE"},
        {"a large push from a stranger",
         request("POST", "/sync/push", bigPush, "Authorization: Device nope\r\n"), 413, "PAYLOAD_TOO_LARGE"},
        {"a push beyond the push limit", request("POST", "/sync/push", QByteArray(64 * 1024 + 1, ' '), auth),
         413, "PAYLOAD_TOO_LARGE"},
        {"no declared length",
         "POST /print HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411,
         "LENGTH_REQUIRED"},
        {"two lengths", "POST /print HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400,
         "BAD_REQUEST"},
        {"a signed length", "POST /print HTTP/1.1\r\nContent-Length: +2\r\n\r\n{}", 400, "BAD_REQUEST"},
        {"garbage", QByteArray("\x00\x01\xff garbage\r\n\r\n", 15), 400, "BAD_REQUEST"},
        {"an absolute target", "GET http://127.0.0.1/health HTTP/1.1\r\n\r\n", 400, "BAD_REQUEST"},
        {"a raw non-ASCII target",
         "GET /h\xc3\xa9"
         "alth HTTP/1.1\r\n\r\n",
         400, "BAD_REQUEST"},
        {"two blanks", "GET  /health HTTP/1.1\r\n\r\n", 400, "BAD_REQUEST"},
        {"an unknown version", "GET /health HTTP/2.0\r\n\r\n", 400, "BAD_REQUEST"},
        {"a folded header", "GET /health HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", 400, "BAD_REQUEST"},
        {"a control byte in a header", "GET /health HTTP/1.1\r\nX-A: \x01\r\n\r\n", 400, "BAD_REQUEST"},
        {"an upgrade of another route",
         "GET /health HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", 400, "BAD_REQUEST"},
        {"another protocol", "GET /sync/ws HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n", 400,
         "BAD_REQUEST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh connection, since the hub is expected to close it after the
        // refusal.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.bytes);
        const HttpAnswer answer = readAnswer(socket);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, "{\"error\":\"" + c.error + "\"}");
        EXPECT_TRUE(closedByServer(socket));
    }
    // Several of the refused requests were aimed at /print, so an empty table shows that none of
    // them was carried out.
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);

    // Lines may end in a line feed alone.
    EXPECT_EQ(rawExchange(m_port, "GET /health HTTP/1.1\nHost: a\n\n").status, 200);
    // The push limit holds for a device the hub knows, and a push that fits goes through.
    const HttpAnswer fits = rawExchange(m_port, request("POST", "/sync/push", bigPush, auth));
    EXPECT_EQ(fits.status, 200) << fits.body.constData();
    EXPECT_EQ(m_client->get(QStringLiteral("/health")).status, 200);
}

TEST_F(HubRequestLimitsTest, AClientStillSendingATooLargeBodyReadsTheRefusal)
{
    const QString token = pair(terminalId);
    // About 300 KiB against a limit of 1024 bytes, so the refusal is due long before the client
    // has sent everything. Closing a TCP connection with unread input can reset it and lose the
    // answer on the way, which is why the client must actually read the 413 here.
    const QByteArray body = "{\"ticketId\":\"" + QByteArray(300 * 1024, 't') + "\"}";
    const HttpAnswer answer = m_client->post(QStringLiteral("/locks/release"), body, token);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.errorCode(), "PAYLOAD_TOO_LARGE");
    EXPECT_EQ(m_client->get(QStringLiteral("/health")).status, 200);
}

TEST_F(HubRequestLimitsTest, ARequestSentByteByByteIsServed)
{
    auto socket = connectSocket();
    const QByteArray bytes =
        request("POST", "/pair", R"({"code":"1","deviceId":"d","deviceName":"n","mode":"HUB"})");
    // Waiting for each write and then running the event loop keeps the bytes from piling up into
    // one read. INVALID_MODE concerns the last member of the body, so getting it shows that head
    // and body were put together completely.
    for (char byte : bytes) {
        socket->write(&byte, 1);
        ASSERT_TRUE(socket->waitForBytesWritten(5000));
        QCoreApplication::processEvents(); // the hub reads each byte on its own
    }
    const HttpAnswer answer = readAnswer(*socket);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, R"({"error":"INVALID_MODE"})");
}

class HubSlowPeerTest : public HubRequestLimitsTest
{
protected:
    HubServer::Services services() override
    {
        HubServer::Services services = HubRequestLimitsTest::services();
        // These come on top of the limits set by the parent class. The short times keep the test
        // quick, and the high body rate leaves a two-byte body hardly any time to arrive.
        services.limits.headTimeoutMs = 300;
        services.limits.minBodyBytesPerSecond = 1024 * 1024;
        services.limits.idleTimeoutMs = 300;
        return services;
    }
};

TEST_F(HubSlowPeerTest, SlowAndIdlePeersAreCutOff)
{
    auto slowHead = connectSocket();
    slowHead->write("GET /health HTTP/1.1\r\nHost: a\r\n");
    auto slowBody = connectSocket();
    // The head declares two bytes, but chopped(1) drops the closing brace, so the hub keeps
    // waiting for one more.
    slowBody->write(request("POST", "/pair", "{}").chopped(1));
    auto silent = connectSocket(); // never sends a byte
    auto idle = connectSocket();
    idle->write(request("GET", "/health", {}));
    EXPECT_EQ(readAnswer(*idle).status, 200);

    // A peer that has begun a request is told 408 before the close. The idle and silent ones have
    // no request open, so for them only the close is checked.
    for (QTcpSocket* socket : {slowHead.get(), slowBody.get()}) {
        const HttpAnswer answer = readAnswer(*socket);
        EXPECT_EQ(answer.status, 408);
        EXPECT_EQ(answer.body, R"({"error":"REQUEST_TIMEOUT"})");
        EXPECT_TRUE(closedByServer(*socket));
    }
    EXPECT_TRUE(closedByServer(*idle));
    EXPECT_TRUE(closedByServer(*silent));
}

TEST_F(HubRequestLimitsTest, ARequestSentBeforeTheLastAnswerEndsTheConnection)
{
    const QString token = pair(terminalId);
    auto socket = connectSocket();
    const QByteArray pull =
        request("GET", "/sync/pull", {}, "Authorization: " + deviceHeader(token) + "\r\n");
    // Both requests go out in one write, so the second reaches the hub without waiting for the
    // first answer. The pull made afterwards through m_client shows that only the connection is
    // lost, not the pairing.
    socket->write(pull + pull);
    EXPECT_TRUE(closedByServer(*socket));
    EXPECT_EQ(m_client->get(QStringLiteral("/sync/pull"), token).status, 200);
}

TEST_F(HubRequestLimitsTest, APeerGetsOnlySoManyConnections)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 6; ++i)
        sockets.push_back(connectSocket());
    // The seventh connection, one above maxConnectionsPerAddress. The TCP connect itself still
    // succeeds, so the refusal shows only as a close by the hub.
    auto refused = connectSocket();
    EXPECT_TRUE(closedByServer(*refused));
    sockets.front()->abort();
    // Once the hub has seen the connection go, the peer may open another.
    int status = 0;
    // The aborted socket counts until the hub notices that it has gone, so early attempts may
    // still be turned away; the loop ends at the first 200 and gives up after 200 tries.
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt)
        status = rawExchange(m_port, request("GET", "/health", {})).status;
    EXPECT_EQ(status, 200);
}

TEST_F(HubRequestLimitsTest, ADeviceKeepsItsNewestSockets)
{
    const QString token = pair(terminalId);
    QList<std::shared_ptr<QWebSocket>> sockets;
    // One socket more than maxSocketsPerDevice. Each is connected before the next is opened, which
    // makes sockets[0] the oldest and so the one that has to go.
    for (int i = 0; i < 3; ++i) {
        auto socket = std::make_shared<QWebSocket>();
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/sync/ws").arg(m_port)));
        request.setRawHeader("authorization", deviceHeader(token));
        socket->open(request);
        ASSERT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        sockets.append(socket);
        ASSERT_TRUE(waitUntil([&] { return m_server->connectedDeviceIds().contains(terminalId); }));
    }
    ASSERT_TRUE(waitUntil([&] { return sockets[0]->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(sockets[0]->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(sockets[2]->state(), QAbstractSocket::ConnectedState);
    // Two sockets are still allowed, yet the device's id is listed once, because the result is a
    // set of devices and not of connections.
    EXPECT_EQ(m_server->connectedDeviceIds(), QSet<QString>{terminalId});
}

} // namespace
