#pragma once

// The open "/sync/ws" sockets of the paired devices: taken over from the HTTP server once their upgrade went
// through, admitted by the table (the upgrade was let on by the in-memory token view), kept per device (at
// most a few each; a further one closes the oldest) and told of every new highest outbox seq as
// {"type":"changed","seq":N}.
#include "sync/hub/HubLimits.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class HubContext;
class QWebSocket;

class DeviceSockets final : public QObject
{
    Q_OBJECT
public:
    DeviceSockets(HubContext& context, const HubLimits& limits, QObject* parent = nullptr);

    // Takes an upgraded socket over (it becomes a child of this object) and admits it.
    void take(QWebSocket* socket);
    // Closes every socket and forgets them all.
    void closeAll();
    // Closes and forgets the sockets of one device.
    void closeDevice(const QString& deviceId);
    // After `dispose`, no further connectedDevicesChanged.
    void dispose() { m_disposed = true; }

    [[nodiscard]] QSet<QString> connectedDeviceIds() const;
    // Tells every open socket of a new highest outbox seq; an older or equal one tells nobody.
    void outboxSeqRead(qint64 seq);
    // Forgets the last seq told, so the next read is told whatever it is.
    void resetSeq() { m_lastBroadcastSeq.reset(); }

signals:
    void connectedDevicesChanged(const QSet<QString>& deviceIds);

private:
    QCoro::Task<void> admit(QPointer<QWebSocket> socket);
    void add(QWebSocket* socket, const QString& deviceId);
    void drop(QWebSocket* socket);
    void emitConnected();
    void broadcast(qint64 seq);

    HubContext& m_context;
    HubLimits m_limits;
    bool m_disposed = false;
    std::optional<qint64> m_lastBroadcastSeq;
    QHash<QString, QList<QWebSocket*>> m_byDevice;
    QHash<QWebSocket*, QString> m_deviceOf;
};
