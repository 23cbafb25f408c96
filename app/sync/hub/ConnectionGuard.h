#pragma once

// Watches one connection of the hub's HTTP server from the first byte of each request: a head
// that is malformed or too large, a body longer than its route takes, a length the request does
// not declare, a peer that sends too slowly or stays idle, and a further request sent before the
// answer to the last one are refused here, before the HTTP server buffers or parses anything of
// it. A refusal answers with a JSON error and closes the connection; the HTTP server never sees
// the request. Once a WebSocket upgrade is let through, the guard steps aside.
// Until a request shows the token of an active device, a connection gets the head time-out for
// its whole wait: one that opens and never sends a whole head is closed within seconds.
#include "sync/hub/HubLimits.h"
#include "sync/hub/RequestHead.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;
class RequestPolicy;

class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    // Becomes a child of `socket` and connects to it before anything else reads it. `policy`
    // must outlive the socket.
    ConnectionGuard(QTcpSocket* socket, const HubLimits& limits, const RequestPolicy* policy);

    // The guard of a connection, or null.
    [[nodiscard]] static ConnectionGuard* of(QTcpSocket* socket);

    // The object that reads the socket after the guard (the HTTP server); cut off on a refusal.
    void setReader(QObject* reader) { m_reader = reader; }
    // The answer to the current request has been written.
    void responded();
    // Whether a request on this connection has shown the token of an active device.
    [[nodiscard]] bool senderKnown() const { return m_senderKnown; }

signals:
    // The first request showing the token of an active device has arrived.
    void senderRecognised();

private:
    enum class State
    {
        idle,
        head,
        body,
        awaitingAnswer,
        draining, // refused: reading and dropping what the peer still sends
        detached,
        closed,
    };

    void onReadyRead();
    void take(QByteArrayView data, bool fromRequestStart);
    void headArrived(const RequestHead& head, qsizetype headLength, qsizetype received);
    void timedOut();
    // Answers `status` and closes once the peer has stopped sending; `stillComing` is what the
    // peer declared it would still send.
    void refuse(int status, QByteArrayView reason, QByteArrayView code, qint64 stillComing = 0);
    void drain();
    void startIdle();
    // A device sends a request's head and body in separate writes and holds the body back until
    // the head is acknowledged (Nagle); a delayed acknowledgement would stall every push by tens
    // of milliseconds. Where the system allows, each read is acknowledged at once.
    void acknowledgeAtOnce();
    // Closes after the written answer has gone out (or a short linger has passed).
    void close();

    QTcpSocket* m_socket;
    HubLimits m_limits;
    const RequestPolicy* m_policy;
    QPointer<QObject> m_reader;
    State m_state = State::idle;
    QByteArray m_head;            // the bytes of the current request's head so far
    qint64 m_bodyLeft = 0;        // bytes of the current body still to come
    qint64 m_drainLeft = 0;       // bytes still to be dropped after a refusal
    bool m_keepAlive = true;      // the current request lets the connection stay open
    bool m_senderKnown = false;   // see senderKnown()
    QElapsedTimer m_requestClock; // since the current request's first byte
    QElapsedTimer m_drainClock;   // since the refusal
    QTimer m_timer;
};
