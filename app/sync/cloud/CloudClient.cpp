/*
 * Sends JSON requests to the cloud's HTTP interface and returns the answer as an object or throws
 * CloudException. The public calls all end in send(), which builds the URL, runs one network reply
 * under a time and size limit and sorts the outcome into answer, server error or connection
 * failure. Settings and running replies sit in a State shared between the client and the frames of
 * its requests, so close() can reach each running reply and a request can outlive its client. The
 * reply's signal handlers, its timer and the coroutine share a Progress, whose flags tell why a
 * reply was aborted.
 */
#include "sync/cloud/CloudClient.h"

#include "core/errors/InvalidArgument.h"
#include "sync/PullPageCheck.h"
#include "sync/cloud/CloudException.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

struct CloudClient::State
{
    QString baseUrl;
    std::optional<QString> token;
    QString language;
    std::shared_ptr<Scheduler> scheduler;
    // Deleted later: the last request may end inside one of its replies' signals.
    QNetworkAccessManager* manager = new QNetworkAccessManager;
    // A QPointer turns null once its reply is deleted, so close() can skip it.
    QList<QPointer<QNetworkReply>> inflight;
    qsizetype maxBodyBytes = CloudClient::defaultMaxBodyBytes;
    bool closed = false;

    ~State() { manager->deleteLater(); }
};

namespace {

// What one request learns while its reply runs.
struct Progress
{
    // Grows with each piece that arrives and is decoded once the reply has ended.
    QByteArray body;
    bool headSeen = false;
    bool timedOut = false;
    bool tooLarge = false;
    std::unique_ptr<ScheduledTimer> deadline;
};

QString trimmedBase(const QString& baseUrl)
{
    QString base = baseUrl.trimmed();
    // buildUrl appends a path that starts with "/", so "host//" has to become "host" first.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl buildUrl(const QString& base, const QString& path, const CloudClient::QueryItems& query)
{
    // The path must bring its own leading slash: "/sync/pull" becomes "/api/v1/sync/pull" behind
    // the base. Strict mode rejects malformed text instead of repairing it, so free text in a path
    // has to be encoded beforehand.
    QUrl url(base + QStringLiteral("/api/v1") + path, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw CloudException(QStringLiteral("INVALID_URL"), 0);
    if (!query.isEmpty()) {
        QByteArray text;
        // Keys and values are encoded one by one so that their own "&", "=" or "+" can't be read
        // as separators: the value "a&b" goes out as "a%26b".
        for (const auto& [key, value] : query) {
            if (!text.isEmpty())
                text.append('&');
            text.append(QUrl::toPercentEncoding(key));
            text.append('=');
            text.append(QUrl::toPercentEncoding(value));
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
        if (!url.isValid())
            throw CloudException(QStringLiteral("INVALID_URL"), 0);
    }
    return url;
}

// Connection-level failures: the server's answer, if any, did not arrive whole.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    // Qt numbers network errors from 1 to 99 and proxy errors from 101 to 199. Errors for HTTP
    // statuses lie above that, such as 203 for a 404, and must not count here, because their body
    // still holds the server's error code. An aborted reply reports 5 and does count.
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
}

QJsonObject decodeBody(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Text that is no JSON gives an empty object, so an HTML page sent with a 502 still ends as
    // "HTTP_502" in send().
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isObject())
        return document.object();
    // Callers get an object in every case, so a top-level list is wrapped under "_list".
    if (document.isArray())
        return QJsonObject{{QStringLiteral("_list"), document.array()}};
    return {};
}

void takeAvailable(Progress& progress, QNetworkReply& reply, qsizetype maxBytes)
{
    // An aborted reply is closed, and reading from it would only bring warnings.
    if (progress.tooLarge || !reply.isOpen())
        return;
    // The limit holds for the sum of all pieces: with a limit of 100 and 90 bytes taken, 10 more
    // fit and 11 abort the reply.
    const qint64 room = maxBytes - progress.body.size();
    if (reply.bytesAvailable() > room) {
        // Set before abort(), which emits the reply's signals at once; whatever runs from them
        // must already see the reason.
        progress.tooLarge = true;
        progress.deadline.reset();
        reply.abort();
        return;
    }
    progress.body.append(reply.readAll());
}

} // namespace

CloudClient::CloudClient(const QString& baseUrl,
                         std::optional<QString> token,
                         QString language,
                         std::shared_ptr<Scheduler> scheduler)
    : m_state(std::make_shared<State>())
{
    m_state->baseUrl = trimmedBase(baseUrl);
    // An empty token counts as none, so no bare "Bearer " header is sent.
    if (token && !token->isEmpty())
        m_state->token = std::move(token);
    m_state->language = std::move(language);
    m_state->scheduler = std::move(scheduler);
}

CloudClient::~CloudClient() { close(); }

const QString& CloudClient::baseUrl() const { return m_state->baseUrl; }

const QString& CloudClient::language() const { return m_state->language; }

void CloudClient::setMaxBodyBytes(qsizetype bytes) { m_state->maxBodyBytes = bytes; }

void CloudClient::close()
{
    if (m_state->closed)
        return;
    m_state->closed = true;
    // Queued: a caller that closes its client must not find its own request ending inside
    // this call.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_state->inflight)) {
        // The aborted request then ends as "UNREACHABLE" in its own coroutine, which also does the
        // clean-up.
        if (reply)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

QCoro::Task<QJsonObject> CloudClient::request(QByteArray method,
                                              QString path,
                                              QJsonValue body,
                                              QueryItems query)
{
    std::optional<QByteArray> json;
    if (body.isObject())
        json = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        json = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (!body.isUndefined())
        throw InvalidArgument(QStringLiteral("body"),
                              QStringLiteral("bir JSON nesnesi ya da listesi olmalı"));
    co_return co_await send(std::move(method), std::move(path), std::move(json), std::move(query));
}

QCoro::Task<QJsonObject> CloudClient::requestJson(QByteArray method,
                                                  QString path,
                                                  QByteArray body,
                                                  QueryItems query)
{
    co_return co_await send(std::move(method), std::move(path), std::move(body), std::move(query));
}

QCoro::Task<QJsonObject> CloudClient::send(QByteArray method,
                                           QString path,
                                           std::optional<QByteArray> body,
                                           QueryItems query)
{
    // The frame keeps the state, so a client dropped meanwhile leaves this request whole.
    const std::shared_ptr<State> state = m_state;
    // Checked before a reply exists, because close() aborts only the replies already listed.
    if (state->closed)
        throw CloudException(QStringLiteral("UNREACHABLE"));
    const QUrl url = buildUrl(state->baseUrl, path, query);

    QNetworkRequest request(url);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("accept-language", state->language.toUtf8());
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    if (state->token)
        request.setRawHeader("authorization", "Bearer " + state->token->toUtf8());
    // A redirect would carry the bearer token to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = state->manager->sendCustomRequest(request, method, body.value_or(QByteArray()));
    state->inflight.append(reply);
    // Shared, since the timer's callback and the signal handlers hold it alongside this frame.
    auto progress = std::make_shared<Progress>();
    const QPointer<QNetworkReply> guard(reply);
    const qsizetype maxBytes = state->maxBodyBytes;
    auto expire = [progress, guard] {
        // The flag comes first, as abort() may finish the reply before it returns.
        progress->timedOut = true;
        if (guard)
            guard->abort();
    };
    // Two limits follow one another: this one runs until the answer's head arrives, then the
    // handler below replaces it with the one for the body.
    progress->deadline = state->scheduler->schedule(headTimeoutMs, false, expire);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [progress, scheduler = state->scheduler, expire] {
                         // metaDataChanged can fire more than once. Only the first starts the
                         // body's limit, which covers the whole body and isn't renewed by later
                         // pieces.
                         if (progress->headSeen || progress->timedOut || progress->tooLarge)
                             return;
                         progress->headSeen = true;
                         progress->deadline = scheduler->schedule(bodyTimeoutMs, false, expire);
                     });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [progress, guard, maxBytes] { takeAvailable(*progress, *guard, maxBytes); });

    co_await reply;

    // From here on the reply is being taken apart, so the deadline must not abort it any more.
    progress->deadline.reset();
    // Picks up bytes no readyRead has delivered. This can still exceed the limit, which is why
    // tooLarge is tested only afterwards.
    if (!progress->tooLarge && !progress->timedOut)
        takeAvailable(*progress, *reply, maxBytes);
    state->inflight.removeAll(guard);
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->disconnect();
    // Error and status are read before this. Deletion is deferred because the coroutine may have
    // been resumed from the reply's own signal.
    reply->deleteLater();

    const std::optional<int> status =
        statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt()) : std::nullopt;
    // Our own two reasons come before the general test: both end in abort(), whose error would
    // otherwise pass for "UNREACHABLE".
    if (progress->tooLarge)
        throw CloudException(QStringLiteral("RESPONSE_TOO_LARGE"), status);
    if (progress->timedOut)
        throw CloudException(QStringLiteral("TIMEOUT"));
    if (!status || *status <= 0 || isTransportError(error))
        throw CloudException(QStringLiteral("UNREACHABLE"));

    QJsonObject object = decodeBody(progress->body);
    if (*status < 400)
        co_return object;
    // The server's own code is used when it is a non-empty string; otherwise a 503 becomes
    // "HTTP_503". The message is optional.
    const QJsonValue code = object.value(QStringLiteral("error"));
    const QJsonValue message = object.value(QStringLiteral("message"));
    throw CloudException(
        code.isString() && !code.toString().isEmpty() ? code.toString()
                                                      : QStringLiteral("HTTP_%1").arg(*status),
        *status, message.isString() ? std::optional<QString>(message.toString()) : std::nullopt);
}

QCoro::Task<PushResponse> CloudClient::push(PushRequest request)
{
    auto requesting = requestJson("POST", QStringLiteral("/sync/push"), request.toJson());
    const QJsonObject answer = co_await std::move(requesting);
    co_return PushResponse::fromJson(answer);
}

QCoro::Task<PullResponse> CloudClient::pull(qint64 since)
{
    QueryItems query{{QStringLiteral("since"), QString::number(since)},
                     {QStringLiteral("limit"), QString::number(pullLimit)}};
    auto requesting =
        request("GET", QStringLiteral("/sync/pull"), QJsonValue(QJsonValue::Undefined), std::move(query));
    const QJsonObject answer = co_await std::move(requesting);
    PullResponse page = PullResponse::fromJson(answer);
    // The page is checked against the very cursor and limit it was requested with before the
    // caller gets it.
    checkPullPage(page, since, pullLimit);
    co_return page;
}

QString encodePathSegment(const QString& text)
{
    // Also encodes "/", so an id can't split the path: "a/b c" becomes "a%2Fb%20c". The listed
    // characters stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}
