#include "sync/client/KeptAliveHttpConnection.h"

#include "core/errors/FormatError.h"
#include "core/time/Scheduler.h"
#include "sync/HubException.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <utility>

namespace {

// A head larger than this is no answer of the main register's.
constexpr qsizetype maxAnswerHeadBytes = 64 * 1024;

std::exception_ptr unreachableHub()
{
    return std::make_exception_ptr(HubException(QStringLiteral("UNREACHABLE")));
}

std::exception_ptr answerTooLarge(qsizetype bytes)
{
    return std::make_exception_ptr(FormatError(QStringLiteral("Ana kasanın yanıtı çok büyük"),
                                               QString::number(bytes) + QStringLiteral(" bayt")));
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no HTTP/1.x status line.
int answerStatus(const QByteArray& statusLine)
{
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
        return 0;
    const QByteArray code = statusLine.mid(9, 3);
    bool ok = false;
    const int status = code.toInt(&ok);
    if (!ok || status < 100 || status > 599 || (statusLine.size() > 12 && statusLine[12] != ' '))
        return 0;
    return status;
}

} // namespace

KeptAliveHttpConnection::KeptAliveHttpConnection(QString host,
                                                 int port,
                                                 Scheduler& scheduler,
                                                 qint64 timeoutMs,
                                                 qsizetype maxBodyBytes)
    : m_host(std::move(host))
    , m_port(port)
    , m_scheduler(scheduler)
    , m_timeoutMs(timeoutMs)
    , m_maxBodyBytes(maxBodyBytes)
{
}

KeptAliveHttpConnection::~KeptAliveHttpConnection() { abort(); }

void KeptAliveHttpConnection::send(QByteArray request, bool repeatable, Done done)
{
    if (m_done) {
        done(unreachableHub(), 0, {});
        return;
    }
    m_done = std::move(done);
    m_request = std::move(request);
    m_repeatable = repeatable;
    openAndSend();
}

void KeptAliveHttpConnection::abort()
{
    dropConnection();
    if (m_done)
        fail(unreachableHub());
}

void KeptAliveHttpConnection::openAndSend()
{
    m_buffer.clear();
    m_headRead = false;
    m_status = 0;
    m_contentLength = -1;
    m_closeAfter = false;
    armDeadline();
    // A kept connection is used only when it is open and quiet: bytes nobody asked for mean it
    // is out of step.
    m_onKeptConnection =
        m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
    if (!m_onKeptConnection) {
        dropConnection();
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->setProxy(QNetworkProxy::NoProxy);
        QTcpSocket* socket = m_socket.get();
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket->write(m_request);
        });
        connect(socket, &QTcpSocket::readyRead, this, &KeptAliveHttpConnection::readAnswer);
        // Both come for most ends of a connection; the second finds nothing in flight.
        connect(socket, &QTcpSocket::disconnected, this, &KeptAliveHttpConnection::connectionEnded);
        connect(socket, &QTcpSocket::errorOccurred, this, &KeptAliveHttpConnection::connectionEnded);
        socket->connectToHost(m_host, quint16(m_port));
        return;
    }
    m_socket->write(m_request);
}

void KeptAliveHttpConnection::readAnswer()
{
    if (!m_done || !m_socket)
        return;
    m_buffer.append(m_socket->readAll());
    armDeadline();
    if (!m_headRead && !readHead())
        return;
    if (m_contentLength < 0) {
        // Read to the connection's end.
        if (m_buffer.size() > m_maxBodyBytes)
            fail(answerTooLarge(m_buffer.size()));
        return;
    }
    if (m_buffer.size() < m_contentLength)
        return;
    if (m_buffer.size() > m_contentLength)
        m_closeAfter = true; // bytes nobody asked for: this connection is no longer in step
    QByteArray body = std::exchange(m_buffer, {});
    body.truncate(m_contentLength);
    succeed(m_status, std::move(body));
}

// Takes the head off the buffer once it is whole; false while it is not (or the request failed).
bool KeptAliveHttpConnection::readHead()
{
    while (true) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > maxAnswerHeadBytes)
                fail(unreachableHub());
            return false;
        }
        const QList<QByteArray> lines = m_buffer.first(headEnd).split('\n');
        const int status = answerStatus(lines.first().trimmed());
        if (status == 0) {
            fail(unreachableHub());
            return false;
        }
        m_buffer.remove(0, headEnd + 4);
        if (status < 200)
            continue; // an interim answer: the real one follows
        m_status = status;
        bool lengthSeen = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.first(colon).trimmed().toLower();
            const QByteArray value = line.sliced(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0 || (lengthSeen && length != m_contentLength)) {
                    fail(unreachableHub());
                    return false;
                }
                lengthSeen = true;
                m_contentLength = length;
            } else if (name == "transfer-encoding" && value.toLower() != "identity") {
                fail(std::make_exception_ptr(FormatError(
                    QStringLiteral("Ana kasanın yanıtı parça parça geldi"), QString::fromLatin1(value))));
                return false;
            } else if (name == "connection" && value.toLower().contains("close")) {
                m_closeAfter = true;
            }
        }
        if (!lengthSeen && (status == 204 || status == 304))
            m_contentLength = 0; // no body, whatever follows
        if (!lines.first().startsWith("HTTP/1.1"))
            m_closeAfter = true;
        if (m_contentLength > m_maxBodyBytes) {
            fail(answerTooLarge(m_contentLength));
            return false;
        }
        if (m_contentLength < 0)
            m_closeAfter = true;
        m_headRead = true;
        return true;
    }
}

void KeptAliveHttpConnection::connectionEnded()
{
    if (!m_done)
        return;
    if (m_socket)
        m_buffer.append(m_socket->readAll());
    if (m_headRead && m_contentLength < 0) {
        if (m_buffer.size() > m_maxBodyBytes) {
            fail(answerTooLarge(m_buffer.size()));
            return;
        }
        // The body ran to the connection's end: whole.
        QByteArray body = std::exchange(m_buffer, {});
        dropConnection();
        succeed(m_status, std::move(body));
        return;
    }
    // A kept connection the main register had closed before our request reached it: once more,
    // on a new one.
    if (m_onKeptConnection && m_repeatable && !m_headRead && m_buffer.isEmpty()) {
        m_repeatable = false;
        dropConnection();
        openAndSend();
        return;
    }
    fail(unreachableHub());
}

void KeptAliveHttpConnection::fail(std::exception_ptr error)
{
    dropConnection();
    finish(std::move(error), 0, {});
}

void KeptAliveHttpConnection::succeed(int status, QByteArray body)
{
    if (m_closeAfter)
        dropConnection();
    finish(nullptr, status, std::move(body));
}

void KeptAliveHttpConnection::finish(std::exception_ptr error, int status, QByteArray body)
{
    m_deadline.reset();
    m_request.clear();
    m_buffer.clear();
    if (Done done = std::exchange(m_done, {}))
        done(std::move(error), status, std::move(body));
}

void KeptAliveHttpConnection::armDeadline()
{
    m_deadline = m_scheduler.schedule(m_timeoutMs, false, [this] {
        // The answer may still come: this connection is no longer in step.
        dropConnection();
        finish(std::make_exception_ptr(HubException(QStringLiteral("TIMEOUT"))), 0, {});
    });
}

// Closes the connection; it is deleted later, since this may run inside one of its signals.
void KeptAliveHttpConnection::dropConnection()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket.release();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
