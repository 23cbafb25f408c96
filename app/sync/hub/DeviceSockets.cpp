/*
 * Takes over upgraded sockets, has each one's sender looked up, and sends outbox news to those let
 * in. A socket passes from take through admit, which waits for the lookup, to add, which files it
 * in two maps that must change together: m_byDevice lists a device's sockets oldest first,
 * m_deviceOf leads from a socket back to its device. Until then it is in neither map, so
 * broadcasts reach admitted sockets only. A disconnect ends in drop, which clears both entries and
 * deletes the socket later.
 */
#include "sync/hub/DeviceSockets.h"

#include "core/logging/ErrorHooks.h"
#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubAdmission.h"
#include "sync/hub/HubContext.h"

#include <QHostAddress>
#include <QUrlQuery>
#include <QWebSocket>

DeviceSockets::DeviceSockets(HubContext& context, const HubLimits& limits, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_limits(limits)
{
}

void DeviceSockets::take(QWebSocket* socket)
{
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxSocketMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxSocketMessageBytes));
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    // A socket that closed before the connect above will not signal disconnected again, so it is
    // dropped by hand.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        drop(socket);
        return;
    }
    detachTask(admit(socket));
}

// The upgrade was let through on the token as the hub knew it; the table decides, and notes the device as
// seen, as for every other request.
QCoro::Task<void> DeviceSockets::admit(QPointer<QWebSocket> socket)
{
    // The wait below can outlive this object and the socket, so both are held by guarded pointers,
    // and token and address are read before it.
    QPointer<DeviceSockets> self(this);
    const std::optional<QString> token =
        deviceTokenFrom(socket->request().rawHeader("authorization"), QUrlQuery(socket->requestUrl()));
    bool isV4 = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&isV4);
    const QString address = isV4 ? QHostAddress(v4).toString() : socket->peerAddress().toString();
    std::optional<PairedDevice> device;
    try {
        device = co_await m_context.authenticate(token, address);
    } catch (...) {
        if (socket)
            socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
        throw;
    }
    // A socket that disconnected during the wait has already been through drop; adding it now
    // would leave an entry that nothing removes.
    if (!self || !socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    if (accessRefusal(RouteAccess::device, device ? std::optional<QString>(device->mode) : std::nullopt)) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        co_return;
    }
    add(socket, device->deviceId);
}

void DeviceSockets::add(QWebSocket* socket, const QString& deviceId)
{
    QList<QWebSocket*>& sockets = m_byDevice[deviceId];
    sockets.append(socket);
    m_deviceOf.insert(socket, deviceId);
    QList<QWebSocket*> surplus;
    // With a limit of 3, a fourth socket makes the size 4, and the first in the list, the oldest,
    // is taken out.
    while (sockets.size() > m_limits.maxSocketsPerDevice) {
        QWebSocket* oldest = sockets.takeFirst();
        m_deviceOf.remove(oldest);
        surplus.append(oldest);
    }
    emitConnected();
    // Closed only after both maps are settled: a close can lead back into drop, which would change
    // m_byDevice while `sockets` still refers into it.
    for (QWebSocket* oldest : std::as_const(surplus))
        oldest->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void DeviceSockets::drop(QWebSocket* socket)
{
    const auto found = m_deviceOf.constFind(socket);
    if (found != m_deviceOf.cend()) {
        // Copied, because the erase on the next line ends the life of what `found` points to.
        const QString deviceId = *found;
        m_deviceOf.erase(found);
        auto sockets = m_byDevice.find(deviceId);
        if (sockets != m_byDevice.end()) {
            sockets->removeOne(socket);
            // No empty list may stay behind, since connectedDeviceIds takes the keys of m_byDevice
            // as the connected devices.
            if (sockets->isEmpty())
                m_byDevice.erase(sockets);
        }
        emitConnected();
    }
    socket->deleteLater();
}

void DeviceSockets::closeAll()
{
    QList<QWebSocket*> sockets;
    for (const QList<QWebSocket*>& ofDevice : std::as_const(m_byDevice))
        sockets += ofDevice;
    const bool hadSockets = !m_byDevice.isEmpty();
    // Forgotten before they are closed, so that the drop following each disconnect finds no entry
    // and only deletes the socket, without a signal per socket.
    m_byDevice.clear();
    m_deviceOf.clear();
    for (QWebSocket* socket : std::as_const(sockets))
        socket->close();
    if (hadSockets)
        emitConnected();
}

void DeviceSockets::closeDevice(const QString& deviceId)
{
    const QList<QWebSocket*> sockets = m_byDevice.take(deviceId);
    for (QWebSocket* socket : sockets)
        m_deviceOf.remove(socket);
    for (QWebSocket* socket : sockets)
        socket->close();
    emitConnected();
}

QSet<QString> DeviceSockets::connectedDeviceIds() const
{
    QSet<QString> ids;
    for (auto it = m_byDevice.cbegin(); it != m_byDevice.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

void DeviceSockets::emitConnected()
{
    if (!m_disposed)
        emit connectedDevicesChanged(connectedDeviceIds());
}

void DeviceSockets::outboxSeqRead(qint64 seq)
{
    // Status updates of outbox rows leave the highest seq as it was and tell nobody. The seqs only grow, so a
    // read older than one already told (the watch's, overtaken by a push that told its batch at once) tells
    // nobody either.
    if (m_lastBroadcastSeq && seq <= *m_lastBroadcastSeq)
        return;
    m_lastBroadcastSeq = seq;
    broadcast(seq);
}

void DeviceSockets::broadcast(qint64 seq)
{
    const QString message = QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(seq);
    // A copy of guarded pointers, so a socket dropped or deleted during a send neither disturbs
    // the loop nor gets used.
    QList<QPointer<QWebSocket>> sockets;
    for (const QList<QWebSocket*>& ofDevice : std::as_const(m_byDevice)) {
        for (QWebSocket* socket : ofDevice)
            sockets.append(socket);
    }
    for (const QPointer<QWebSocket>& socket : std::as_const(sockets)) {
        if (socket)
            socket->sendTextMessage(message);
    }
}
