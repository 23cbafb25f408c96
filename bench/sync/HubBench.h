#pragma once

// What the hub benchmarks share: a hub on 127.0.0.1 over a fresh database with one paired
// terminal, and two ways to call it that return as soon as the answer is in: the general client
// library a device uses, and a lean client that shows the hub's own share.
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "support/AwaitTask.h"
#include "sync/ChangeRecord.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/PairRequest.h"
#include "sync/hub/PairResponse.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace hubbench {

struct Answer
{
    int status = 0;
    QByteArray body;
};

// One request; returns when its whole answer has arrived.
inline Answer call(QNetworkAccessManager& network,
                   const QByteArray& method,
                   const QUrl& url,
                   const QByteArray& body = {},
                   const QString& token = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    if (!token.isEmpty())
        request.setRawHeader("authorization", "Device " + token.toUtf8());
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// HTTP/1.1 on one kept-alive connection, in this thread: each request in one write, the answer
// read by its Content-Length. It leaves out what a general client library adds (a thread of its
// own, its own buffering), so that a figure shows what the hub spends.
class LeanClient
{
public:
    explicit LeanClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForConnected(5000))
            throw std::runtime_error("no connection");
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    Answer send(const QByteArray& method, const QString& target, const QByteArray& body, const QString& token)
    {
        QByteArray request = method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            request += "Authorization: Device " + token.toUtf8() + "\r\n";
        request += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_socket.write(request);
        QByteArray buffer;
        Answer answer;
        while (true) {
            buffer += m_socket.readAll();
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                qsizetype length = 0;
                for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.sliced(15).trimmed().toLongLong();
                }
                if (buffer.size() >= headEnd + 4 + length) {
                    answer.status = buffer.mid(9, 3).toInt();
                    answer.body = buffer.sliced(headEnd + 4, length);
                    return answer;
                }
            }
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                throw std::runtime_error("connection lost");
            QEventLoop loop;
            QObject::connect(&m_socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

private:
    QTcpSocket m_socket;
};

// An HTTP/1.1 server that reads a request by its Content-Length and answers a POST with one body
// and anything else with the other, on one kept-alive connection.
class BareHttpServer
{
public:
    BareHttpServer(QByteArray postAnswer, QByteArray getAnswer)
        : m_post(std::move(postAnswer))
        , m_get(std::move(getAnswer))
    {
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] { serve(peer); });
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket* peer)
    {
        m_buffer += peer->readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : m_buffer.first(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.sliced(15).trimmed().toLongLong();
        }
        if (m_buffer.size() < headEnd + 4 + length)
            return;
        const QByteArray& body = m_buffer.startsWith("POST") ? m_post : m_get;
        m_buffer.remove(0, headEnd + 4 + length);
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QTcpServer m_server;
    QByteArray m_buffer;
    QByteArray m_post;
    QByteArray m_get;
};

inline QString folder(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

// The main register's database with its own write context, of `branch`.
struct HubDatabase
{
    explicit HubDatabase(const QString& path, const QString& branch = newId())
        : database(path)
        , context(database, DeviceIdentity{newId(), branch}, OutboxTarget::cloud)
    {
        awaitTask(database.queryValue(QStringLiteral("SELECT 1")));
    }
    AppDatabase database;
    SyncWriteContext context;
};

// A running hub with one terminal paired through "/pair".
struct LoopbackHub : HubDatabase
{
    explicit LoopbackHub(const QString& path, HubLimits limits = {})
        : HubDatabase(path)
        , server(database, context, services(limits))
    {
        port = awaitTask(server.startHttp(QHostAddress(QHostAddress::LocalHost), 0));
        const PairRequest pairing{server.currentPairingCode(), terminalId, QStringLiteral("Kasa 2"),
                                  DeviceMode::terminal};
        const Answer answer = call(network, "POST", url(QStringLiteral("/pair")), pairing.toJson());
        if (answer.status != 200)
            throw std::runtime_error("pairing failed");
        token = PairResponse::fromJson(QJsonDocument::fromJson(answer.body).object()).token;
    }

    static HubServer::Services services(HubLimits limits)
    {
        HubServer::Services services;
        services.limits = limits;
        return services;
    }

    QUrl url(const QString& pathAndQuery) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
    }

    HubServer server;
    quint16 port = 0;
    QString terminalId = newId();
    QString token;
    QNetworkAccessManager network;
};

} // namespace hubbench
