#include "sync/hub/GuardedTcpServer.h"

#include "sync/hub/ConnectionGuard.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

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
    // A burst of connections waits in the system's queue until it is taken. A short queue drops
    // peers silently before the budget above could judge them: a handshake that completes while
    // the queue is full is let go by the system without a word, so the hub never sees that
    // connection to serve or close it, and the peer holds it as open until it sends.
    setListenBacklogSize(std::max(limits.maxConnections, 50));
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
    const qsizetype unknownLimit =
        std::max(1, m_limits.maxConnections - std::max(0, m_limits.reservedConnections));
    const bool full = m_sockets.size() >= m_limits.maxConnections || m_unknown.size() >= unknownLimit;
    if (m_perAddress.value(address) >= m_limits.maxConnectionsPerAddress || (full && !closeOldestUnknown())) {
        socket->abort();
        delete socket;
        return;
    }
    // Answers go out at once, not held back waiting for the peer's acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_sockets.insert(socket, socket);
    ++m_perAddress[address];
    m_unknown.append(socket);
    auto* guard = new ConnectionGuard(socket, m_limits, m_policy);
    guard->setReader(m_reader);
    connect(guard, &ConnectionGuard::senderRecognised, this, [this, socket] { m_unknown.removeOne(socket); });
    // The guard goes with its socket. (The socket's own signals are cut when the WebSocket layer
    // takes it over, so its `destroyed` cannot be relied on.)
    connect(guard, &QObject::destroyed, this, [this, socket, address] { forget(socket, address); });
    addPendingConnection(socket);
}

bool GuardedTcpServer::closeOldestUnknown()
{
    while (!m_unknown.isEmpty()) {
        QTcpSocket* oldest = m_unknown.takeFirst();
        const QPointer<QTcpSocket> held = m_sockets.value(oldest);
        if (!held)
            continue;
        // Its guard goes with it (deleteLater), and with the guard its count; it no longer
        // counts as open from now on.
        const QString address = addressKey(held->peerAddress());
        held->abort();
        held->deleteLater();
        m_sockets.remove(oldest);
        if (--m_perAddress[address] <= 0)
            m_perAddress.remove(address);
        return true;
    }
    return false;
}

void GuardedTcpServer::forget(QTcpSocket* socket, const QString& address)
{
    m_unknown.removeOne(socket);
    if (!m_sockets.remove(socket))
        return; // already forgotten when it was closed to make room
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
}
