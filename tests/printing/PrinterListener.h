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

#include <memory>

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
