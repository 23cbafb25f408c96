/*
 * Listens on a free local port and speaks just enough HTTP/1.1 for a client under test. A test
 * points the client at host(), chooses the reply with answer() or stayQuiet(), and afterwards
 * reads paths(). Each socket's bytes are gathered until the request header is complete, then the
 * path is recorded and the current reply sent. The work runs on Qt signals, so an event loop must
 * be running.
 */
#pragma once

// A stand-in for the central bank's web server on 127.0.0.1: answers every GET with the status
// and body it is given, or not at all, and records the paths it was asked for.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class FeedServer : public QObject
{
public:
    FeedServer()
    {
        // Port 0 lets the system pick a free one, which host() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRequest(socket); });
            }
        });
    }

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] QString host() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    [[nodiscard]] const QStringList& paths() const { return m_paths; }

    void answer(int status, QByteArray body)
    {
        m_silent = false;
        m_status = status;
        m_body = std::move(body);
    }
    void stayQuiet() { m_silent = true; }

private:
    void onRequest(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A header may arrive in pieces; until the blank line is there, the bytes wait in the
        // buffer.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // "GET /a.xml HTTP/1.1" split at blanks gives "/a.xml" at index 1.
        m_paths.append(QString::fromLatin1(buffer.split(' ').value(1)));
        buffer.clear();
        // The path is already recorded, and the socket stays open, so the client waits.
        if (m_silent)
            return;
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: text/xml\r\n" +
            "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        socket->write(response);
        // Closes after the pending bytes are written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_paths;
    bool m_silent = false;
    int m_status = 200;
    QByteArray m_body;
};
