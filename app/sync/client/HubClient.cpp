#include "sync/client/HubClient.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonDocumentReader.h"
#include "core/json/JsonReader.h"
#include "core/time/Scheduler.h"
#include "data/JsonText.h"
#include "sync/ChangeBodyReader.h"
#include "sync/HubException.h"
#include "sync/client/KeptAliveHttpConnection.h"

#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <coroutine>
#include <exception>

namespace {

// The answer of one request, awaited by the call: resolves once the whole body is read or the
// call failed. The waiting coroutine is resumed from the event loop, never from inside a signal
// of the connection, so it may drop everything of the call at once.
class AwaitedAnswer : public QObject
{
public:
    bool await_ready() const noexcept { return m_done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_waiter = waiter; }
    HubClient::Answer await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_answer);
    }

    // The client closed: the call ends as one whose main register went away.
    void abort() { fail(std::make_exception_ptr(HubException(QStringLiteral("UNREACHABLE")))); }

protected:
    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_error = std::move(error);
        finish();
    }

    virtual void finish()
    {
        m_done = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    bool m_done = false;
    HubClient::Answer m_answer;
    std::exception_ptr m_error;

private:
    std::coroutine_handle<> m_waiter;
};

// An answer through Qt's network access.
class PendingAnswer final : public AwaitedAnswer
{
public:
    PendingAnswer(QNetworkReply* reply, Scheduler& scheduler, qint64 timeoutMs)
        : m_reply(reply)
        , m_scheduler(scheduler)
        , m_timeoutMs(timeoutMs)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &PendingAnswer::headArrived);
        connect(reply, &QNetworkReply::readyRead, this, &PendingAnswer::readBody);
        connect(reply, &QNetworkReply::finished, this, &PendingAnswer::replyFinished);
        armDeadline();
    }
    ~PendingAnswer() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

private:
    void armDeadline()
    {
        m_deadline = m_scheduler.schedule(m_timeoutMs, false, [this] {
            fail(std::make_exception_ptr(HubException(QStringLiteral("TIMEOUT"))));
        });
    }

    void headArrived()
    {
        if (m_headSeen || m_done)
            return;
        m_headSeen = true;
        armDeadline(); // from here on, the time limit holds for each piece of the body
    }

    void readBody()
    {
        if (m_done || !m_reply)
            return;
        headArrived();
        m_answer.body.append(m_reply->readAll());
        if (m_answer.body.size() > maxJsonDocumentBytes) {
            fail(std::make_exception_ptr(
                FormatError(QStringLiteral("Ana kasanın yanıtı çok büyük"),
                            QString::number(m_answer.body.size()) + QStringLiteral(" bayt"))));
            return;
        }
        armDeadline();
    }

    void replyFinished()
    {
        if (m_done || !m_reply)
            return;
        readBody();
        if (m_done)
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        // Errors of the connection: no whole answer came, even when its head did. Everything
        // else with a status is an answer, read like any other (Qt names a 400 a protocol error).
        const bool transportFailure =
            error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (transportFailure || status <= 0) {
            fail(std::make_exception_ptr(HubException(QStringLiteral("UNREACHABLE"))));
            return;
        }
        m_answer.status = status;
        finish();
    }

    void finish() override
    {
        m_deadline.reset();
        if (m_reply) {
            QNetworkReply* reply = m_reply;
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort(); // nothing when already finished
            reply->deleteLater();
        }
        AwaitedAnswer::finish();
    }

    QPointer<QNetworkReply> m_reply;
    Scheduler& m_scheduler;
    qint64 m_timeoutMs;
    std::unique_ptr<ScheduledTimer> m_deadline;
    bool m_headSeen = false;
};

// An answer on the client's kept-alive connection (pushes).
class KeptAliveAnswer final : public AwaitedAnswer
{
public:
    KeptAliveAnswer(KeptAliveHttpConnection& connection, QByteArray request)
        : m_connection(&connection)
    {
        const QPointer<KeptAliveAnswer> self(this);
        connection.send(std::move(request), true,
                        [self](std::exception_ptr error, int status, QByteArray body) {
                            if (self)
                                self->settle(std::move(error), status, std::move(body));
                        });
    }
    ~KeptAliveAnswer() override
    {
        // A call dropped before its answer: the connection's request goes with it.
        if (!m_done && m_connection) {
            m_done = true;
            m_connection->abort();
        }
    }

private:
    void settle(std::exception_ptr error, int status, QByteArray body)
    {
        if (error) {
            fail(std::move(error));
            return;
        }
        if (m_done)
            return;
        m_answer = {status, std::move(body)};
        finish();
    }

    QPointer<KeptAliveHttpConnection> m_connection;
};

// Awaits an answer where it lives: the promise would otherwise take the awaitable by value.
struct AwaitAnswer
{
    AwaitedAnswer& pending;

    bool await_ready() const noexcept { return pending.await_ready(); }
    void await_suspend(std::coroutine_handle<> waiter) { pending.await_suspend(waiter); }
    HubClient::Answer await_resume() { return pending.await_resume(); }
};

const QString pushPath = QStringLiteral("/sync/push");
const QString pullPath = QStringLiteral("/sync/pull");

// Step 6 and 7 of a call: the body as a JSON object, an error answer as HubException.
// An error answer whose body is no JSON object (the server library's own 500 page) still is the
// main register's answer: "HTTP_" + status, like an empty one.
QJsonObject answerObject(const HubClient::Answer& answer)
{
    if (answer.status < 400)
        return answer.body.isEmpty() ? QJsonObject() : readJsonObject(answer.body);
    QJsonObject object;
    if (!answer.body.isEmpty()) {
        try {
            object = readJsonObject(answer.body);
        } catch (const FormatError&) {
            throw HubException(QStringLiteral("HTTP_") + QString::number(answer.status), answer.status);
        }
    }
    const QJsonValue code = object.value(QStringLiteral("error"));
    if (code.isUndefined() || code.isNull())
        throw HubException(QStringLiteral("HTTP_") + QString::number(answer.status), answer.status);
    if (!code.isString())
        json::throwBadMember(QStringLiteral("error"));
    throw HubException(code.toString(), answer.status);
}

QByteArray jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void appendOptionalString(QByteArray& out, const std::optional<QString>& text)
{
    if (text)
        appendJsonString(out, *text);
    else
        out.append("null");
}

} // namespace

HubClient::HubClient(QString host,
                     int port,
                     std::optional<QString> token,
                     qint64 timeoutMs,
                     std::shared_ptr<Scheduler> scheduler)
    : m_host(std::move(host))
    , m_port(port)
    , m_token(std::move(token))
    , m_timeoutMs(timeoutMs)
    , m_scheduler(std::move(scheduler))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // The main register is on the local network: never through a proxy, never elsewhere.
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HubClient::~HubClient() { close(); }

HubClient::Headers HubClient::authHeaders() const
{
    if (!m_token)
        return {};
    return {{QByteArrayLiteral("authorization"), QByteArrayLiteral("Device ") + m_token->toUtf8()}};
}

QUrl HubClient::uri(const QString& path, const Query& query) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto& [name, value] : query)
            items.addQueryItem(name, value);
        url.setQuery(items);
    }
    return url;
}

QUrl HubClient::syncSocketUri() const
{
    QUrl url = uri(QStringLiteral("/sync/ws"));
    url.setScheme(QStringLiteral("ws"));
    return url;
}

void HubClient::close()
{
    if (m_closed)
        return;
    m_closed = true;
    const QList<QPointer<QObject>> calls = std::exchange(m_inFlight, {});
    for (const QPointer<QObject>& call : calls) {
        if (call)
            static_cast<AwaitedAnswer*>(call.data())->abort();
    }
    // Replies still finishing belong to the answers, which delete them later.
    m_network.release()->deleteLater();
    for (std::unique_ptr<KeptAliveHttpConnection>* kept : {&m_pushConnection, &m_pullConnection}) {
        if (*kept) {
            (*kept)->abort();
            kept->release()->deleteLater();
        }
    }
}

std::unique_ptr<QObject> HubClient::startExchange(const QByteArray& method,
                                                  const QString& path,
                                                  const QByteArray& body,
                                                  bool hasBody,
                                                  const Query& query)
{
    const QUrl url = uri(path, query);
    if (!url.isValid() || m_host.isEmpty())
        return nullptr;
    // Pushes and pulls, the calls a busy till makes most, each go on a connection of their own
    // kept open between them; both are safe to send again (the main register takes each change
    // once; a pull only reads).
    std::unique_ptr<KeptAliveHttpConnection>* kept = nullptr;
    if (hasBody && method == "POST" && path == pushPath && query.isEmpty())
        kept = &m_pushConnection;
    else if (!hasBody && method == "GET" && path == pullPath)
        kept = &m_pullConnection;
    if (kept) {
        if (!*kept) {
            *kept = std::make_unique<KeptAliveHttpConnection>(m_host, m_port, *m_scheduler, m_timeoutMs,
                                                              maxJsonDocumentBytes);
        }
        if (!(*kept)->isBusy()) {
            QByteArray request = method + ' ' + url.path(QUrl::FullyEncoded).toUtf8();
            if (url.hasQuery())
                request += '?' + url.query(QUrl::FullyEncoded).toUtf8();
            request += " HTTP/1.1\r\nhost: " + url.authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
            for (const auto& [name, value] : authHeaders())
                request += name + ": " + value + "\r\n";
            request += "content-type: application/json; charset=utf-8\r\n";
            if (hasBody)
                request += "content-length: " + QByteArray::number(body.size()) + "\r\n";
            request += "\r\n" + body;
            return std::make_unique<KeptAliveAnswer>(**kept, std::move(request));
        }
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : authHeaders())
        request.setRawHeader(name, value);
    request.setRawHeader(QByteArrayLiteral("content-type"),
                         QByteArrayLiteral("application/json; charset=utf-8"));
    QNetworkReply* reply = hasBody ? m_network->sendCustomRequest(request, method, body)
                                   : m_network->sendCustomRequest(request, method);
    return std::make_unique<PendingAnswer>(reply, *m_scheduler, m_timeoutMs);
}

QCoro::Task<HubClient::Answer> HubClient::exchange(QByteArray method,
                                                   QString path,
                                                   QByteArray body,
                                                   bool hasBody,
                                                   Query query)
{
    if (m_closed)
        throw HubException(QStringLiteral("UNREACHABLE"));
    const std::unique_ptr<QObject> started = startExchange(method, path, body, hasBody, query);
    if (!started)
        throw HubException(QStringLiteral("UNREACHABLE"));
    auto* answer = static_cast<AwaitedAnswer*>(started.get());
    m_inFlight.removeIf([](const QPointer<QObject>& call) { return call.isNull(); });
    m_inFlight.append(answer);
    // Nothing of the client is touched after this wait: it may be gone by then.
    co_return co_await AwaitAnswer{*answer};
}

QCoro::Task<QJsonObject> HubClient::request(QByteArray method,
                                            QString path,
                                            std::optional<QByteArray> body,
                                            Query query)
{
    const bool hasBody = body.has_value();
    auto requesting =
        exchange(std::move(method), std::move(path), body.value_or(QByteArray()), hasBody, std::move(query));
    const Answer answer = co_await std::move(requesting);
    co_return answerObject(answer);
}

QCoro::Task<QJsonObject> HubClient::post(QString path, QJsonObject body)
{
    auto requesting = request(QByteArrayLiteral("POST"), std::move(path), jsonText(body));
    co_return co_await std::move(requesting);
}

QCoro::Task<PairResponse> HubClient::pair(PairRequest request)
{
    auto requesting = this->request(QByteArrayLiteral("POST"), QStringLiteral("/pair"), request.toJson());
    const QJsonObject answer = co_await std::move(requesting);
    co_return PairResponse::fromJson(answer);
}

QCoro::Task<PushResponse> HubClient::push(PushRequest request)
{
    auto requesting =
        this->request(QByteArrayLiteral("POST"), QStringLiteral("/sync/push"), request.toJson());
    const QJsonObject answer = co_await std::move(requesting);
    co_return PushResponse::fromJson(answer);
}

QCoro::Task<PullResponse> HubClient::pull(qint64 since)
{
    Query query{{QStringLiteral("since"), QString::number(since)},
                {QStringLiteral("limit"), QString::number(pullLimit)}};
    auto exchanging = exchange(QByteArrayLiteral("GET"), QStringLiteral("/sync/pull"), QByteArray(), false,
                               std::move(query));
    const Answer answer = co_await std::move(exchanging);
    if (answer.status >= 400)
        (void)answerObject(answer); // throws the main register's refusal
    // A page is read straight from its text: a new device reads the whole branch this way.
    co_return readPullResponse(answer.body);
}

QCoro::Task<void> HubClient::forwardPrint(QString jobId,
                                          QString kind,
                                          QJsonObject payload,
                                          std::optional<QString> printerId,
                                          std::optional<QString> routeId)
{
    // {"kind", "routeId", "printerId", "payload", "jobId"}, in this order.
    QByteArray body("{\"kind\":");
    appendJsonString(body, kind);
    body.append(",\"routeId\":");
    appendOptionalString(body, routeId);
    body.append(",\"printerId\":");
    appendOptionalString(body, printerId);
    body.append(",\"payload\":");
    body.append(jsonText(payload));
    body.append(",\"jobId\":");
    appendJsonString(body, jobId);
    body.append('}');
    auto requesting = request(QByteArrayLiteral("POST"), QStringLiteral("/print"), std::move(body));
    co_await std::move(requesting);
}

QCoro::Task<QJsonObject> HubClient::linkCloud()
{
    auto requesting =
        request(QByteArrayLiteral("POST"), QStringLiteral("/cloud/link"), QByteArrayLiteral("{}"));
    co_return co_await std::move(requesting);
}

QCoro::Task<HubInfo> HubClient::checkHealth()
{
    const QString host = m_host;
    auto requesting = request(QByteArrayLiteral("GET"), QStringLiteral("/health"));
    const QJsonObject answer = co_await std::move(requesting);
    co_return HubInfo::fromJson(answer).withHost(host);
}
