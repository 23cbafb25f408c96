/*
 * Runs the WebSocket side of the test cloud on a free local port, with a random key and secret for
 * each instance. A socket that passes the checks in onConnection joins the client list and is told
 * its socket id. It counts as subscribed once onFrame has matched its signature against sign()
 * with the shared secret. From then on broadcast() reaches it by channel name, while sendRaw()
 * reaches listed sockets whether subscribed or not.
 */
#include "TestCloudRealtime.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

TestCloudRealtime::TestCloudRealtime(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("test-cloud"), QWebSocketServer::NonSecureMode, this))
    , m_key(QStringLiteral("testkey%1").arg(QRandomGenerator::global()->generate() % 100000))
    , m_secret(QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide;
    // port() reads the one chosen.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QWebSocketServer::newConnection, this, &TestCloudRealtime::onConnection);
}

// Closing here, in the destructor body, means that handlers set off by a close still find the
// members they use.
TestCloudRealtime::~TestCloudRealtime() { dropAll(); }

quint16 TestCloudRealtime::port() const { return m_server->serverPort(); }

QString TestCloudRealtime::sign(const QString& socketId, const QString& channel) const
{
    const QByteArray text = (socketId + QLatin1Char(':') + channel).toUtf8();
    return m_key + QLatin1Char(':') +
           QString::fromLatin1(
               QMessageAuthenticationCode::hash(text, m_secret, QCryptographicHash::Sha256).toHex());
}

void TestCloudRealtime::dropAll()
{
    // Works on a copy with the list already emptied, because closing a socket can run the
    // disconnected handler, which removes entries from m_clients and would disturb the loop.
    const QList<Client> clients = m_clients;
    m_clients.clear();
    for (const Client& client : clients) {
        if (client.socket) {
            client.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
            client.socket->deleteLater();
        }
    }
}

int TestCloudRealtime::subscribedCount() const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client& client) {
        return client.socket && !client.channel.isEmpty();
    }));
}

void TestCloudRealtime::broadcast(const QString& channel, const QString& event, const QJsonObject& data)
{
    for (const Client& client : std::as_const(m_clients)) {
        if (client.socket && client.channel == channel)
            sendFrame(client.socket, event, data, channel);
    }
}

void TestCloudRealtime::sendRaw(const QString& text)
{
    for (const Client& client : std::as_const(m_clients)) {
        if (client.socket)
            client.socket->sendTextMessage(text);
    }
}

void TestCloudRealtime::onConnection()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const QUrlQuery query(socket->requestUrl());
        // The path must carry this server's key and the query must ask for protocol 7. A refused
        // socket is closed without ever entering m_clients, so it gets no connection frame.
        if (!m_accepting || socket->requestUrl().path() != QStringLiteral("/app/") + m_key ||
            query.queryItemValue(QStringLiteral("protocol")) != QLatin1String("7")) {
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
            socket->deleteLater();
            continue;
        }
        Client client;
        client.socket = socket;
        client.socketId =
            QStringLiteral("%1.%2").arg(m_nextSocket++).arg(QRandomGenerator::global()->bounded(1000000));
        m_clients.append(client);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onFrame(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // Also sweeps out entries whose socket object has already been deleted, since their
            // QPointer reads as null.
            m_clients.removeIf([socket](const Client& c) { return c.socket == socket || !c.socket; });
            socket->deleteLater();
        });
        // Pusher sends the data of its own events as JSON text.
        QJsonObject established{{QStringLiteral("socket_id"), client.socketId}};
        if (m_activityTimeout >= 0)
            established.insert(QStringLiteral("activity_timeout"), m_activityTimeout);
        sendFrame(socket, QStringLiteral("pusher:connection_established"), established);
    }
}

void TestCloudRealtime::onFrame(QWebSocket* socket, const QString& text)
{
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString event = frame.value(QStringLiteral("event")).toString();
    const QJsonObject data = frame.value(QStringLiteral("data")).toObject();
    // Recorded before any check, so unknown events are listed too, and text that is not a JSON
    // object adds an empty name.
    m_received.append(event);
    if (event == QLatin1String("pusher:ping")) {
        sendFrame(socket, QStringLiteral("pusher:pong"), {});
        return;
    }
    if (event != QLatin1String("pusher:subscribe"))
        return;
    for (Client& client : m_clients) {
        if (client.socket != socket)
            continue;
        const QString channel = data.value(QStringLiteral("channel")).toString();
        // The signature is recomputed with the id this server gave the socket, so one issued for
        // another socket id or channel does not match. After the error the socket stays open but
        // unsubscribed.
        if (data.value(QStringLiteral("auth")).toString() != sign(client.socketId, channel)) {
            sendFrame(socket, QStringLiteral("pusher:error"),
                      {{QStringLiteral("message"), QStringLiteral("Invalid signature")},
                       {QStringLiteral("code"), 4009}});
            return;
        }
        // A client holds one channel; a later valid subscription replaces it.
        client.channel = channel;
        sendFrame(socket, QStringLiteral("pusher_internal:subscription_succeeded"), {}, channel);
        emit subscribed();
        return;
    }
}

void TestCloudRealtime::sendFrame(QWebSocket* socket,
                                  const QString& event,
                                  const QJsonObject& data,
                                  const QString& channel)
{
    // The data is encoded twice: {"seq":5} travels as the string "{\"seq\":5}" inside the frame,
    // so a client has to parse it a second time.
    QJsonObject frame{
        {QStringLiteral("event"), event},
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    if (!channel.isEmpty())
        frame.insert(QStringLiteral("channel"), channel);
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}
