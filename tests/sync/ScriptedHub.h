#pragma once

// A stand-in for a main register that misbehaves on purpose, on 127.0.0.1: it reads each
// request whole (head and body) and answers as the test scripts it, in raw bytes: a wrong
// answer, none at all, an endless body, or a connection dropped half-way.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class ScriptedHub : public QObject
{
public:
    // Called with the socket and the whole request once it has arrived.
    using Script = std::function<void(QTcpSocket& socket, const QByteArray& request)>;

    ScriptedHub()
    {
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                auto* buffer = new QByteArray;
                connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    const qsizetype total = headEnd + 4 + contentLength(buffer->left(headEnd));
                    if (buffer->size() < total)
                        return;
                    const QByteArray request = buffer->left(total);
                    buffer->remove(0, total);
                    requests.append(request);
                    if (script)
                        script(*socket, request);
                });
            }
        });
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // How many connections clients have opened.
    [[nodiscard]] qsizetype connections() const { return m_sockets.size(); }
    // Closes every open connection from the main register's side.
    void closeConnections()
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (socket)
                socket->disconnectFromHost();
        }
    }

    // A whole answer with this status and body, and the connection closed after it.
    static Script answer(int status,
                         const QByteArray& body,
                         const QByteArray& contentType = "application/json")
    {
        return [status, body, contentType](QTcpSocket& socket, const QByteArray&) {
            socket.write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
            socket.disconnectFromHost();
        };
    }
    // A whole answer with this status and body, the connection kept open for the next request.
    static Script keptAnswer(int status, const QByteArray& body)
    {
        return [status, body](QTcpSocket& socket, const QByteArray&) {
            socket.write("HTTP/1.1 " + QByteArray::number(status) +
                         " X\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
        };
    }
    // Exactly these bytes as the answer, the connection closed after them.
    static Script rawAnswer(const QByteArray& bytes)
    {
        return [bytes](QTcpSocket& socket, const QByteArray&) {
            socket.write(bytes);
            socket.disconnectFromHost();
        };
    }
    // Reads the request and says nothing.
    static Script silent()
    {
        return [](QTcpSocket&, const QByteArray&) {};
    }
    // A head, then a body that never ends: a megabyte at a time while the client reads.
    static Script endlessBody()
    {
        return [](QTcpSocket& socket, const QByteArray&) {
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
            QPointer<QTcpSocket> guarded(&socket);
            auto* pump = new QTimer(&socket);
            QObject::connect(pump, &QTimer::timeout, &socket, [guarded] {
                if (guarded && guarded->bytesToWrite() < 4 * 1024 * 1024)
                    guarded->write(QByteArray(1024 * 1024, ' '));
            });
            pump->start(0);
        };
    }
    // A head that promises more body than comes, then the connection ends.
    static Script droppedMidBody()
    {
        return [](QTcpSocket& socket, const QByteArray&) {
            socket.write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"chan");
            socket.flush();
            socket.disconnectFromHost();
        };
    }

    Script script;
    QList<QByteArray> requests;

private:
    static qsizetype contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                return trimmed.mid(15).trimmed().toLongLong();
        }
        return 0;
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};
