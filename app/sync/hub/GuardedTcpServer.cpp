#include "sync/hub/GuardedTcpServer.h"

#include "sync/hub/ConnectionGuard.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QString addressKey(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

GuardedTcpServer::GuardedTcpServer(const HubLimits& limits, const RequestPolicy* policy, QObject* parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_policy(policy)
{
}

void GuardedTcpServer::closeAll()
{
    close();
    const QList<QPointer<QTcpSocket>> sockets = m_sockets.values();
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (socket)
            socket->abort();
    }
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString address = addressKey(socket->peerAddress());
    if (m_sockets.size() >= m_limits.maxConnections ||
        m_perAddress.value(address) >= m_limits.maxConnectionsPerAddress) {
        socket->abort();
        delete socket;
        return;
    }
    // Answers go out at once, not held back waiting for the peer's acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_sockets.insert(socket, socket);
    ++m_perAddress[address];
    auto* guard = new ConnectionGuard(socket, m_limits, m_policy);
    guard->setReader(m_reader);
    // The guard goes with its socket. (The socket's own signals are cut when the WebSocket layer
    // takes it over, so its `destroyed` cannot be relied on.)
    connect(guard, &QObject::destroyed, this, [this, socket, address] { forget(socket, address); });
    addPendingConnection(socket);
}

void GuardedTcpServer::forget(QTcpSocket* socket, const QString& address)
{
    m_sockets.remove(socket);
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
}
