#include "sync/hub/ConnectionGuard.h"

#include "sync/hub/RequestPolicy.h"

#include <QTcpSocket>

#include <algorithm>
#include <limits>

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// How long a peer has to read the last answer before the closing connection is cut.
constexpr int closingLingerMs = 5000;
// After a refusal the peer may still be sending what was refused; it is read and dropped while it
// keeps coming (up to the rest of a declared body and a little more, for ten seconds at the most),
// so that the peer reads the refusal instead of seeing its connection reset.
constexpr int drainQuietMs = 250;
constexpr qint64 maxDrainMs = 10'000;
constexpr qint64 drainSlackBytes = 64 * 1024;
constexpr qint64 maxDrainBytes = 64 * 1024 * 1024;

QByteArray refusalResponse(int status, QByteArrayView reason, QByteArrayView code)
{
    // A method the server does not serve gets the router's plain "Not Found".
    const bool notFound = status == 404;
    QByteArray body;
    if (notFound) {
        body = "Not Found";
    } else {
        body = "{\"error\":\"";
        body.append(code);
        body.append("\"}");
    }
    QByteArray out("HTTP/1.1 ");
    out.append(QByteArray::number(status));
    out.append(' ');
    out.append(reason);
    out.append(notFound ? "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                        : "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ");
    out.append(QByteArray::number(body.size()));
    out.append("\r\nConnection: close\r\n\r\n");
    out.append(body);
    return out;
}

bool isWebSocketUpgrade(const RequestHead& head)
{
    return head.upgrade.compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, const HubLimits& limits, const RequestPolicy* policy)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits)
    , m_policy(policy)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionGuard::timedOut);
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    startIdle();
}

ConnectionGuard* ConnectionGuard::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<ConnectionGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ConnectionGuard::responded()
{
    if (m_state != State::awaitingAnswer)
        return;
    if (!m_keepAlive) {
        close();
        return;
    }
    startIdle();
}

void ConnectionGuard::onReadyRead()
{
    if (m_state == State::draining) {
        drain();
        return;
    }
    if (m_state == State::detached || m_state == State::closed)
        return;
    // The HTTP server reads each request inside a socket transaction that it commits once the
    // request is complete. Outside a transaction the unread bytes therefore begin at a request's
    // first byte; inside one they are only what arrived since the server last read.
    acknowledgeAtOnce();
    const bool fromRequestStart = !m_socket->isTransactionStarted();
    const QByteArray data = m_socket->peek(m_socket->bytesAvailable());
    if (data.isEmpty())
        return;
    take(data, fromRequestStart);
}

void ConnectionGuard::take(QByteArrayView data, bool fromRequestStart)
{
    if (m_state == State::awaitingAnswer) {
        // A request sent before the answer to the last one: the answers could cross.
        refuse(400, "Bad Request", "BAD_REQUEST");
        return;
    }
    if (m_state == State::idle) {
        m_state = State::head;
        m_head.clear();
        // An unknown sender's head time runs from the start of the wait (startIdle), so a
        // byte now and then does not hold the connection.
        if (m_senderKnown) {
            m_requestClock.start();
            m_timer.start(m_limits.headTimeoutMs);
        }
    } else if (fromRequestStart) {
        // The unread bytes are the whole request so far: read its head again from them.
        m_state = State::head;
        m_head.clear();
    }
    if (m_state == State::head) {
        const qsizetype before = m_head.size();
        m_head.append(data.first(std::min<qsizetype>(data.size(), m_limits.maxHeadBytes + 1 - before)));
        RequestHead head;
        qsizetype headLength = 0;
        switch (parseRequestHead(m_head, m_limits.maxHeadBytes, head, headLength)) {
        case HeadStatus::incomplete:
            return;
        case HeadStatus::tooLarge:
            refuse(431, "Request Header Fields Too Large", "HEADERS_TOO_LARGE");
            return;
        case HeadStatus::malformed:
            refuse(400, "Bad Request", "BAD_REQUEST");
            return;
        case HeadStatus::unknownMethod:
            refuse(404, "Not Found", {});
            return;
        case HeadStatus::complete:
            headArrived(head, headLength, before + data.size());
            return;
        }
    }
    if (m_state == State::body) {
        m_bodyLeft -= data.size();
        if (m_bodyLeft < 0) {
            // The next request came before this one's answer.
            refuse(400, "Bad Request", "BAD_REQUEST");
            return;
        }
        if (m_bodyLeft == 0) {
            // Bytes beyond the body belong to a request sent before this one's answer; they are
            // seen again once the server has taken this request.
            m_state = State::awaitingAnswer;
            m_timer.stop();
        }
    }
}

void ConnectionGuard::headArrived(const RequestHead& head, qsizetype headLength, qsizetype received)
{
    m_head.clear();
    if (!m_senderKnown && m_policy->knowsSender(head)) {
        m_senderKnown = true;
        emit senderRecognised();
    }
    if (!head.upgrade.isEmpty()) {
        if (!isWebSocketUpgrade(head) || !m_policy->acceptsUpgrade(head)) {
            refuse(400, "Bad Request", "BAD_REQUEST");
            return;
        }
        // The WebSocket layer takes the connection over, with its own handshake time.
        m_state = State::detached;
        m_timer.stop();
        return;
    }
    if (head.hasTransferEncoding) {
        refuse(411, "Length Required", "LENGTH_REQUIRED");
        return;
    }
    const qint64 length = head.contentLength.value_or(0);
    if (length > m_policy->bodyLimit(head)) {
        refuse(413, "Payload Too Large", "PAYLOAD_TOO_LARGE", length - (received - headLength));
        return;
    }
    m_keepAlive = head.keepAlive;
    m_bodyLeft = length - (received - headLength);
    if (m_bodyLeft < 0) {
        // Bytes beyond this request in the same read: a request sent before this one's answer.
        refuse(400, "Bad Request", "BAD_REQUEST");
        return;
    }
    if (m_bodyLeft == 0) {
        m_state = State::awaitingAnswer;
        m_timer.stop();
        return;
    }
    m_state = State::body;
    const qint64 bodyMs = length * 1000 / std::max<qint64>(1, m_limits.minBodyBytesPerSecond);
    const qint64 deadline = qint64(m_limits.headTimeoutMs) + bodyMs - m_requestClock.elapsed();
    m_timer.start(int(std::clamp<qint64>(deadline, 0, std::numeric_limits<int>::max())));
}

void ConnectionGuard::timedOut()
{
    switch (m_state) {
    case State::head:
    case State::body:
        refuse(408, "Request Timeout", "REQUEST_TIMEOUT");
        return;
    case State::idle:
        m_state = State::closed;
        m_socket->abort();
        return;
    case State::draining: // the peer has gone quiet
        close();
        return;
    case State::closed:
        // The peer did not take its last answer.
        m_socket->abort();
        return;
    case State::awaitingAnswer:
    case State::detached:
        return;
    }
}

void ConnectionGuard::refuse(int status, QByteArrayView reason, QByteArrayView code, qint64 stillComing)
{
    m_state = State::draining;
    m_timer.stop();
    m_head.clear();
    // The HTTP server must never see the request: cut it off before its turn in this signal, and
    // drop what it has kept of it.
    if (m_reader)
        disconnect(m_socket, &QIODevice::readyRead, m_reader, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->write(refusalResponse(status, reason, code));
    m_drainLeft = std::min(std::max<qint64>(stillComing, 0), maxDrainBytes) + drainSlackBytes;
    m_drainClock.start();
    drain();
}

void ConnectionGuard::drain()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available > 0)
        m_socket->skip(available);
    m_drainLeft -= available;
    if (m_drainLeft <= 0 || m_drainClock.elapsed() >= maxDrainMs) {
        close();
        return;
    }
    m_timer.start(drainQuietMs);
}

void ConnectionGuard::close()
{
    m_state = State::closed;
    m_timer.stop();
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_timer.start(closingLingerMs);
}

void ConnectionGuard::acknowledgeAtOnce()
{
#if defined(Q_OS_LINUX)
    // The kernel turns quick acknowledgement off again by itself, so it is asked for on every read.
    const int on = 1;
    setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void ConnectionGuard::startIdle()
{
    m_state = State::idle;
    if (m_senderKnown) {
        m_timer.start(m_limits.idleTimeoutMs);
        return;
    }
    m_requestClock.start();
    m_timer.start(m_limits.headTimeoutMs);
}
