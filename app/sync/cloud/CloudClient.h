#pragma once

#include "core/time/QtScheduler.h"
#include "core/time/Scheduler.h"
#include "sync/PullResponse.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// The one client of the vendor cloud's API: base address + "/api/v1" + path, JSON both ways,
// a bearer token, the device language, 15 s to the response head. Every expected failure is a
// CloudException: "TIMEOUT" and "UNREACHABLE" without status, "INVALID_URL" with status 0, and
// for an answer of 400 or above the body's "error" (else "HTTP_" + status) with its status and
// "message". A body above the read limit fails as "RESPONSE_TOO_LARGE" with its status, and a
// body still arriving 60 s after its head as "TIMEOUT".
//
// Each owner builds its own client. Dropping or closing a client ends its requests: their
// callers get a CloudException on a later turn of the event loop, never inside the call that
// closed it.
class CloudClient
{
public:
    using QueryItems = QList<std::pair<QString, QString>>;

    static constexpr qint64 headTimeoutMs = 15'000;
    static constexpr qint64 bodyTimeoutMs = 60'000;
    static constexpr qsizetype defaultMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr int pullLimit = 500;

    // `baseUrl` is trimmed and loses its trailing slashes; an empty token sends none.
    CloudClient(const QString& baseUrl,
                std::optional<QString> token,
                QString language = QStringLiteral("tr"),
                std::shared_ptr<Scheduler> scheduler = QtScheduler::shared());
    ~CloudClient();
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    [[nodiscard]] const QString& baseUrl() const;
    [[nodiscard]] const QString& language() const;
    // Bodies above this size fail as "RESPONSE_TOO_LARGE" (a test may lower it).
    void setMaxBodyBytes(qsizetype bytes);

    // `body`: any JSON value, or undefined for none. An answer that is a JSON list comes back as
    // {"_list": [...]}; an empty body, and one that is neither object nor list, as {}.
    QCoro::Task<QJsonObject> request(QByteArray method,
                                     QString path,
                                     QJsonValue body = QJsonValue(QJsonValue::Undefined),
                                     QueryItems query = {});
    // The same with a body that is already JSON text.
    QCoro::Task<QJsonObject> requestJson(QByteArray method,
                                         QString path,
                                         QByteArray body,
                                         QueryItems query = {});

    // POST "/sync/push".
    QCoro::Task<PushResponse> push(PushRequest request);
    // GET "/sync/pull" from `since`, 500 at most; a page that does not follow on from `since`
    // throws FormatError (checkPullPage).
    QCoro::Task<PullResponse> pull(qint64 since);

    void close();

    struct State;

private:
    QCoro::Task<QJsonObject> send(QByteArray method,
                                  QString path,
                                  std::optional<QByteArray> body,
                                  QueryItems query);

    std::shared_ptr<State> m_state;
};

// One value inside a path, percent-encoded as a URI component: letters, digits and
// - _ . ! ~ * ' ( ) stay, everything else is UTF-8 and escaped.
[[nodiscard]] QString encodePathSegment(const QString& text);
