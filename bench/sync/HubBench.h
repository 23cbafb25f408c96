#pragma once

// What the hub benchmarks share: a hub on 127.0.0.1 over a fresh database with one paired
// terminal, and HTTP calls that return as soon as the answer is in.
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

inline QString folder(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

// The main register's database with its own write context.
struct HubDatabase
{
    explicit HubDatabase(const QString& path)
        : database(path)
        , context(database, DeviceIdentity{newId(), newId()}, QStringLiteral("CLOUD"))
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
