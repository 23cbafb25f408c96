#pragma once

// The listening socket of the hub's HTTP server: caps the open connections in all and per peer
// address, and puts a ConnectionGuard on every connection it lets in, before the HTTP server
// reads from it. Part of the budget is kept for connections whose sender has shown a device
// token: connections of unknown senders hold at most the rest, and a new one closes the oldest
// of them, so idle or slow strangers can't lock the paired devices out.
#include "sync/hub/HubLimits.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;
class RequestPolicy;

class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    GuardedTcpServer(const HubLimits& limits, const RequestPolicy* policy, QObject* parent = nullptr);

    // The object that reads the accepted sockets (the HTTP server bound to this listener).
    void setReader(QObject* reader) { m_reader = reader; }
    // Stops listening and drops every open connection at once.
    void closeAll();

    [[nodiscard]] int openConnections() const { return int(m_sockets.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Closes the oldest connection of an unknown sender; false when there is none.
    bool closeOldestUnknown();
    void forget(QTcpSocket* socket, const QString& address);

    HubLimits m_limits;
    const RequestPolicy* m_policy;
    QPointer<QObject> m_reader;
    QHash<QTcpSocket*, QPointer<QTcpSocket>> m_sockets;
    QHash<QString, int> m_perAddress;
    QList<QTcpSocket*> m_unknown; // connections whose sender has shown no device token, oldest first
};
