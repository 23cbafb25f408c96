#pragma once

// A network printer stand-in on loopback: accepts connections on port 0 and keeps the exact
// bytes of each one, complete once the sender closes it. With `reading` off it accepts and never
// reads, as a jammed printer does.
#include "support/AwaitTask.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class PrinterListener
{
public:
    explicit PrinterListener(const QHostAddress& address = QHostAddress::LocalHost, bool reading = true)
        : m_reading(reading)
    {
        m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                const int index = int(m_received.size());
                m_received.append(QByteArray());
                m_closed.append(false);
                m_sockets.append(socket);
                if (!m_reading) {
                    socket->setReadBufferSize(1);
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket, index] { m_received[index] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, index] {
                    m_received[index] += socket->readAll();
                    m_closed[index] = true;
                });
            }
        });
    }

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    [[nodiscard]] int connectionCount() const { return int(m_received.size()); }
    // The bytes of the `index`th connection, once it was closed by the sender.
    [[nodiscard]] bool waitForClosed(int count)
    {
        return waitUntil([this, count] {
            int closed = 0;
            for (bool c : m_closed)
                closed += c;
            return closed >= count;
        });
    }
    [[nodiscard]] const QList<QByteArray>& received() const { return m_received; }
    void close() { m_server.close(); }

private:
    QTcpServer m_server;
    bool m_reading;
    QList<QByteArray> m_received;
    QList<bool> m_closed;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// A TCP port on loopback that nothing listens on.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A printer that is switched on but hung: it listens on loopback with an accept queue that is
// full and never accepted from, so a new connection's handshake never completes.
class DeadPrinter
{
public:
    DeadPrinter()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Connections that fill the queue; the kernel drops the handshakes of any that follow.
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_fillers.append(filler);
        }
    }
    ~DeadPrinter()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    DeadPrinter(const DeadPrinter&) = delete;
    DeadPrinter& operator=(const DeadPrinter&) = delete;

    [[nodiscard]] QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
};
