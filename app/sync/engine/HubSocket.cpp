/*
 * Wraps one web socket connection attempt and its life. The constructor connects the handlers and
 * starts the connect deadline before it opens the socket. Errors, disconnection and a missed
 * deadline all lead to the same shutdown, which runs once and then reports the end.
 */
#include "sync/engine/HubSocket.h"

#include "core/time/Scheduler.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QWebSocket>

HubSocket::HubSocket(const QUrl& address,
                     const HubClient::Headers& headers,
                     Scheduler& scheduler,
                     QObject* parent)
    : QObject(parent)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    m_socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        // Set before the signal goes out, so a receiver that asks isConnected already gets true.
        m_connected = true;
        m_connectDeadline.reset();
        emit connected();
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this] {
        if (!m_closed)
            emit messageReceived();
    });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this] {
        if (!m_closed)
            emit messageReceived();
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this] { shutDown(); });
    connect(m_socket, &QWebSocket::disconnected, this, [this] { shutDown(); });
    m_connectDeadline = scheduler.schedule(connectTimeoutMs, false, [this] {
        if (!m_connected)
            shutDown();
    });
    QNetworkRequest request(address);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    m_socket->open(request);
}

HubSocket::~HubSocket()
{
    // Destruction is silent: the handlers are cut off before the abort, so closed is not emitted.
    m_closed = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HubSocket::shutDown()
{
    if (m_closed)
        return;
    m_closed = true;
    m_connectDeadline.reset();
    if (m_socket) {
        // Aborting can itself raise disconnected, so the handlers go first. Deletion is deferred
        // because this may be running inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    emit closed();
}
