#include "printing/TcpPrinterTransport.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>

namespace {

// Suspends until `settled()` holds after one of the socket's signals, or until the time is up,
// whichever comes first. The coroutine resumes from the event loop, never inside the socket's
// own signal, so it may drop the socket at once.
class SocketSettled
{
public:
    SocketSettled(QTcpSocket& socket, std::chrono::milliseconds timeout, std::function<bool()> settled)
        : m_socket(&socket)
        , m_timeout(timeout)
        , m_settled(std::move(settled))
    {
    }

    bool await_ready() const { return m_settled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        const auto check = [this, handle] {
            if (m_settled())
                finish(handle);
        };
        m_connections = {
            QObject::connect(m_socket, &QAbstractSocket::stateChanged, check),
            QObject::connect(m_socket, &QAbstractSocket::bytesWritten, check),
            QObject::connect(m_socket, &QAbstractSocket::errorOccurred, check),
        };
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, handle] { finish(handle); });
        m_timer->start(m_timeout);
    }

    void await_resume() const {}

private:
    void finish(std::coroutine_handle<> handle)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer->stop();
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }

    QPointer<QTcpSocket> m_socket;
    std::chrono::milliseconds m_timeout;
    std::function<bool()> m_settled;
    std::unique_ptr<QTimer> m_timer;
    QList<QMetaObject::Connection> m_connections;
    bool m_finished = false;
};

std::optional<quint16> portNumber(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

TcpPrinterTransport::TcpPrinterTransport(QString host, quint16 port, std::chrono::milliseconds timeout)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeout(timeout)
{
}

QCoro::Task<void> TcpPrinterTransport::send(QByteArray bytes)
{
    const QString failure = m_host + QLatin1Char(':') + QString::number(m_port) +
                            QStringLiteral(" adresindeki yazıcıya gönderilemedi");
    const std::chrono::milliseconds timeout = m_timeout;
    QTcpSocket socket;
    // Printers may answer with status bytes; nothing is read, and little is ever buffered.
    socket.setReadBufferSize(1024);
    const auto fail = [&socket, &failure](const QString& cause) {
        socket.abort();
        return PrinterTransportException(failure, cause);
    };
    const auto errorText = [&socket] { return socket.errorString(); };
    const auto hasError = [&socket] { return socket.error() != QAbstractSocket::UnknownSocketError; };

    socket.connectToHost(m_host, m_port);
    // Each wait is a named awaiter: g++ 12 destroys a lambda inside a co_await expression twice.
    SocketSettled connected(socket, timeout, [&socket, &hasError] {
        return socket.state() == QAbstractSocket::ConnectedState ||
               socket.state() == QAbstractSocket::UnconnectedState || hasError();
    });
    co_await std::move(connected);
    if (socket.state() != QAbstractSocket::ConnectedState || hasError())
        throw fail(hasError() ? errorText() : QStringLiteral("bağlantı zaman aşımı"));

    // Bytes count as handed over once the kernel took them; a connection that drops before that
    // loses them, even though the socket's own buffer is then empty.
    qint64 handedOver = 0;
    QObject::connect(&socket, &QAbstractSocket::bytesWritten,
                     [&handedOver](qint64 count) { handedOver += count; });
    if (socket.write(bytes) != bytes.size())
        throw fail(errorText());
    const qint64 total = bytes.size();
    SocketSettled written(socket, timeout, [&socket, &hasError, &handedOver, total] {
        return handedOver >= total || socket.state() != QAbstractSocket::ConnectedState || hasError();
    });
    co_await std::move(written);
    if (handedOver < total)
        throw fail(hasError() ? errorText() : QStringLiteral("yazma zaman aşımı"));
    // A printer may close its side once it has read everything; any other error loses data.
    const auto brokenOff = [&socket, &hasError] {
        return hasError() && socket.error() != QAbstractSocket::RemoteHostClosedError;
    };
    if (brokenOff())
        throw fail(errorText());

    socket.disconnectFromHost();
    SocketSettled closed(socket, timeout, [&socket, &brokenOff] {
        return socket.state() == QAbstractSocket::UnconnectedState || brokenOff();
    });
    co_await std::move(closed);
    if (brokenOff())
        throw fail(errorText());
    if (socket.state() != QAbstractSocket::UnconnectedState)
        throw fail(QStringLiteral("kapatma zaman aşımı"));
}

TcpPrinterTransport parseTcpAddress(const QString& address)
{
    const QString text = address.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString host = text.mid(1, close - 1);
            const QString rest = text.mid(close + 1);
            if (rest.isEmpty())
                return TcpPrinterTransport(host, TcpPrinterTransport::defaultPort);
            if (rest.startsWith(QLatin1Char(':'))) {
                if (const std::optional<quint16> port = portNumber(rest.mid(1)))
                    return TcpPrinterTransport(host, *port);
            }
        }
        return TcpPrinterTransport(text, TcpPrinterTransport::defaultPort);
    }
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        if (const std::optional<quint16> port = portNumber(text.mid(colon + 1)))
            return TcpPrinterTransport(text.left(colon), *port);
    }
    return TcpPrinterTransport(text, TcpPrinterTransport::defaultPort);
}
