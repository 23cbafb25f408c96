#pragma once

// A paired device's client of its main register's API. Every call sends the device token (once
// paired) and waits at most the time limit for the head of the answer, and as long again for
// each further piece of its body; an answer body is read up to a bound, so a main register that
// answers endlessly or stops half-way fails the call instead of holding it. Failures:
// - no answer in time: HubException "TIMEOUT", no status;
// - no connection, or one that broke before the answer was whole: "UNREACHABLE", no status;
// - an error answer (400 or above): its "error" code, or "HTTP_" + status (also when its body is
//   no JSON object), with the status;
// - any other answer that is no JSON object, of the wrong shape, or too large: FormatError.
// Redirects are not followed (the token goes to the main register only) and no proxy is used.
// Pushes and pulls each go on a connection of their own, kept open between calls
// (KeptAliveHttpConnection), with the same headers, limits and failures; an answer to either sent
// in chunks is a FormatError.
#include "core/time/QtScheduler.h"
#include "sync/HubApi.h"
#include "sync/PullResponse.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"
#include "sync/hub/HubInfo.h"
#include "sync/hub/PairRequest.h"
#include "sync/hub/PairResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class KeptAliveHttpConnection;
class QNetworkAccessManager;
class Scheduler;

class HubClient final : public HubApi
{
public:
    static constexpr int defaultPort = 8787;
    static constexpr qint64 defaultTimeoutMs = 8000;
    // What a device asks for per pull; the hub serves at most this many changes a page.
    static constexpr int pullLimit = 500;

    using Query = QList<QPair<QString, QString>>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Without a token (only while pairing) no "authorization" header is sent.
    HubClient(QString host,
              int port,
              std::optional<QString> token = std::nullopt,
              qint64 timeoutMs = defaultTimeoutMs,
              std::shared_ptr<Scheduler> scheduler = QtScheduler::shared());
    ~HubClient() override;
    HubClient(const HubClient&) = delete;
    HubClient& operator=(const HubClient&) = delete;

    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] qint64 timeoutMs() const { return m_timeoutMs; }

    // {"authorization": "Device " + token}, or nothing without a token.
    [[nodiscard]] Headers authHeaders() const;
    // http://host:port/path?query
    [[nodiscard]] QUrl uri(const QString& path, const Query& query = {}) const;
    // ws://host:port/sync/ws
    [[nodiscard]] QUrl syncSocketUri() const;

    // One call: `body` is JSON text (none: an empty body). The answer's JSON object, empty for
    // an empty body.
    QCoro::Task<QJsonObject> request(QByteArray method,
                                     QString path,
                                     std::optional<QByteArray> body = std::nullopt,
                                     Query query = {});
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body) override;

    QCoro::Task<PairResponse> pair(PairRequest request);
    QCoro::Task<PushResponse> push(PushRequest request);
    // The changes after `since`, at most 500.
    QCoro::Task<PullResponse> pull(qint64 since);
    QCoro::Task<void> forwardPrint(QString jobId,
                                   QString kind,
                                   QJsonObject payload,
                                   std::optional<QString> printerId,
                                   std::optional<QString> routeId);
    // POST "/cloud/link" with {}; the caller reads "baseUrl", "token" and "cursor".
    QCoro::Task<QJsonObject> linkCloud();
    // GET "/health": the main register as it describes itself, with this client's host.
    QCoro::Task<HubInfo> checkHealth();

    // Ends every call in flight ("UNREACHABLE") and refuses later ones the same way.
    void close();
    [[nodiscard]] bool isClosed() const { return m_closed; }

    struct Answer
    {
        int status = 0;
        QByteArray body;
    };

private:
    // The awaited answer of a request now sent; none when it cannot be sent.
    std::unique_ptr<QObject> startExchange(const QByteArray& method,
                                           const QString& path,
                                           const QByteArray& body,
                                           bool hasBody,
                                           const Query& query);
    QCoro::Task<Answer> exchange(QByteArray method, QString path, QByteArray body, bool hasBody, Query query);

    QString m_host;
    int m_port;
    std::optional<QString> m_token;
    qint64 m_timeoutMs;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Pushes' and pulls' own connections, each opened with its first call.
    std::unique_ptr<KeptAliveHttpConnection> m_pushConnection;
    std::unique_ptr<KeptAliveHttpConnection> m_pullConnection;
    bool m_closed = false;
    // The calls in flight, so that close() can end them.
    QList<QPointer<QObject>> m_inFlight;
};
