#pragma once

// The device side of the hub API for tests: requests over QNetworkAccessManager, raw bytes over a
// TCP socket for what no well-behaved client sends, and the answer as the test reads it.
#include "core/json/JsonDocumentReader.h"
#include "support/AwaitTask.h"

#include <QByteArray>
#include <QEventLoop>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

struct HttpAnswer
{
    int status = 0; // 0: the connection ended without an answer
    QByteArray contentType;
    QByteArray body;

    [[nodiscard]] QJsonObject json() const { return readJsonObject(body); }
    // Empty for a success and for an error that is not JSON, so comparing with an expected code
    // fails plainly without parsing a foreign body.
    [[nodiscard]] QString errorCode() const
    {
        return status >= 400 && contentType.startsWith("application/json")
                   ? json().value(QStringLiteral("error")).toString()
                   : QString();
    }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

inline QByteArray deviceHeader(const QString& token) { return "Device " + token.toUtf8(); }

class HubTestClient
{
public:
    explicit HubTestClient(quint16 port)
        : m_port(port)
    {
    }

    HttpAnswer send(const QByteArray& method,
                    const QString& pathAndQuery,
                    const QByteArray& body = {},
                    const HeaderList& headers = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery)));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
        // Set after the default content type, so a caller's own content-type header replaces it.
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        // On a timeout the caller gets a default answer with status 0, and the unique_ptr deletes
        // the unfinished reply.
        if (!waitUntil([&] { return reply->isFinished(); }))
            return {};
        HttpAnswer answer;
        // A reply that finished without any HTTP status has no such attribute, and an invalid
        // QVariant converts to 0.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        return answer;
    }

    HttpAnswer get(const QString& pathAndQuery, const std::optional<QString>& token = std::nullopt)
    {
        return send("GET", pathAndQuery, {}, headersFor(token));
    }
    HttpAnswer post(const QString& path,
                    const QByteArray& body,
                    const std::optional<QString>& token = std::nullopt)
    {
        return send("POST", path, body, headersFor(token));
    }

private:
    static HeaderList headersFor(const std::optional<QString>& token)
    {
        if (!token)
            return {};
        return {{"authorization", deviceHeader(*token)}};
    }

    quint16 m_port;
    QNetworkAccessManager m_network;
};

// One answer read off `socket`: the status line, the headers and a Content-Length body. None
// (status 0) when the connection ends first.
inline HttpAnswer readAnswer(QTcpSocket& socket)
{
    QByteArray buffer;
    HttpAnswer answer;
    // Adds whatever has arrived to the buffer and tries to read one whole answer from it. It can
    // be called again and again: the buffer outlives each call, so the pieces add up until head
    // and body are both there.
    const auto complete = [&] {
        buffer += socket.readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // 15 and 13 are the lengths of the two prefixes with their colon. The names are
            // matched in lower case, but the value is cut from the original line and keeps its
            // case.
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.sliced(15).trimmed().toLongLong();
            if (trimmed.toLower().startsWith("content-type:"))
                answer.contentType = trimmed.sliced(13).trimmed();
        }
        // The 4 is the blank line between head and body: with headEnd at 100 and a Content-Length
        // of 20, 124 bytes are needed. Without that header the body is taken as empty.
        if (buffer.size() < headEnd + 4 + length)
            return false;
        const QList<QByteArray> statusLine = buffer.first(buffer.indexOf("\r\n")).split(' ');
        // A first line without a status field gives -1, which keeps it apart from the 0 of no
        // answer.
        answer.status = statusLine.size() >= 2 ? statusLine[1].toInt() : -1;
        answer.body = buffer.sliced(headEnd + 4, length);
        return true;
    };
    // Woken by the socket itself: an answer is read as soon as it is there.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (complete() || socket.state() == QAbstractSocket::UnconnectedState)
            loop.quit();
    };
    // The loop is the context object of both connections, so they end with it and `check` cannot
    // run once the locals it refers to are gone.
    QObject::connect(&socket, &QIODevice::readyRead, &loop, check);
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, check);
    // Tried once before waiting, because data or a disconnect that is already there would raise no
    // new signal and the loop would run until the deadline.
    if (!complete() && socket.state() != QAbstractSocket::UnconnectedState) {
        deadline.start(20'000);
        loop.exec();
    }
    // Still connected but without a status means the deadline passed. The fresh answer also drops
    // a content type noted from an answer whose body was cut short.
    if (answer.status == 0 && socket.state() != QAbstractSocket::UnconnectedState)
        return {};
    if (answer.status == 0)
        complete();
    return answer;
}

// Writes `bytes` on a new connection and reads one answer.
inline HttpAnswer rawExchange(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    return readAnswer(socket);
}

// Whether the server closes `socket` before the deadline.
inline bool closedByServer(QTcpSocket& socket)
{
    // Whatever the server sends meanwhile is read and dropped, so this is for tests that care only
    // about the close.
    return waitUntil([&] {
        socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
}
