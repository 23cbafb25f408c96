/*
 * Plays the cloud's HTTP API in memory on a free local port. HttpServer passes each request to
 * handle(), which answers from a matching queued fault or else through route(), where the caller
 * is authenticated and a handler runs; deliver() then writes the answer at once, later, or when a
 * stall ends. Handlers store sync changes and relay messages under two separate sequences,
 * announce them over TestCloudRealtime, and serve them in pages after a cursor. Hub requests and
 * live subscriptions together decide whether the hub counts as online.
 */
#include "TestCloudServer.h"

#include "TestCloudRealtime.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using testcloud::Answer;
using testcloud::Caller;
using testcloud::Request;

namespace {

// Cut off in handle() before matching, so routes, fault paths and requestCount() all use paths
// without it, such as "/sync/pull".
const QString apiPrefix = QStringLiteral("/api/v1");

QString randomToken()
{
    // The generator fills whole 32-bit words, so the length must stay a multiple of 4. These 24
    // bytes become a token of 48 hex characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

// Gives nothing for an empty body, broken JSON or a top-level array, which the handlers turn into
// a 400. An empty object passes, so required fields need their own check.
std::optional<QJsonObject> objectBody(const Request& request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A missing name reads as undefined and fails just like a value of the wrong type; an empty string
// passes.
bool allStrings(const QJsonObject& object, std::initializer_list<const char*> names)
{
    return std::all_of(names.begin(), names.end(),
                       [&object](const char* name) { return object.value(QLatin1String(name)).isString(); });
}

qint64 queryInteger(const QUrlQuery& query, const QString& name, qint64 fallback)
{
    // A missing value and one that is not wholly a number, such as "12x", both give the fallback.
    bool ok = false;
    const qint64 value = query.queryItemValue(name).toLongLong(&ok);
    return ok ? value : fallback;
}

Answer badRequest() { return Answer::error(400, QStringLiteral("BAD_REQUEST")); }

// The entries after `since` (by their "seq"), `limit` at most between 1 and `maxLimit`, with
// "lastSeq" (the last entry's seq, else `since`) and "hasMore".
QJsonObject page(const QJsonArray& entries, const QString& name, const QUrlQuery& query, qint64 maxLimit)
{
    const qint64 since = queryInteger(query, QStringLiteral("since"), 0);
    // With a maximum of 500, limit=0 becomes 1 and limit=9999 becomes 500; no limit at all means
    // the maximum.
    const qint64 limit =
        std::clamp<qint64>(queryInteger(query, QStringLiteral("limit"), maxLimit), 1, maxLimit);
    QJsonArray selected;
    bool hasMore = false;
    for (const QJsonValue& entry : entries) {
        // Relies on the entries standing in ascending seq order. With seqs 1 to 5, since=2 and
        // limit=2, it takes 3 and 4, then meets 5 and sets hasMore; lastSeq is 4, so asking again
        // with since=4 yields 5.
        if (entry.toObject().value(QStringLiteral("seq")).toInteger() <= since)
            continue;
        if (selected.size() == limit) {
            hasMore = true;
            break;
        }
        selected.append(entry);
    }
    // An empty page hands back the caller's own cursor, so a client that stores lastSeq does not
    // fall back to 0.
    const qint64 lastSeq =
        selected.isEmpty() ? since : selected.last().toObject().value(QStringLiteral("seq")).toInteger();
    return {{name, selected}, {QStringLiteral("lastSeq"), lastSeq}, {QStringLiteral("hasMore"), hasMore}};
}

} // namespace

Answer Answer::json(const QJsonObject& object, int status)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

Answer Answer::error(int status, const QString& code, const QString& message)
{
    QJsonObject body{{QStringLiteral("error"), code}};
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    return json(body, status);
}

// The raw server: hands every request to its owner with a way to answer it.
class TestCloudServer::HttpServer : public QAbstractHttpServer
{
public:
    explicit HttpServer(TestCloudServer* owner)
        : m_owner(owner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // A responder can only be moved, while std::function needs a callable it can copy, hence
        // the shared pointer.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        const QPointer<QTcpSocket> guard(socket);
        auto write = [responder, guard](const Answer& answer) {
            // A delayed or stalled answer may be written long after the request, when the client
            // has hung up or the socket is deleted; it is then dropped.
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            responder->write(answer.body, {{"content-type", "application/json"}},
                             QHttpServerResponder::StatusCode(answer.status));
        };
        // The request object is reused for the connection's next request: copy it now.
        return m_owner->handle(request.method() == QHttpServerRequest::Method::Get      ? "GET"
                               : request.method() == QHttpServerRequest::Method::Post   ? "POST"
                               : request.method() == QHttpServerRequest::Method::Delete ? "DELETE"
                               : request.method() == QHttpServerRequest::Method::Put    ? "PUT"
                                                                                        : "OTHER",
                               request.url().path(), request.query(), request.headers(), request.body(),
                               socket, write);
    }
    // Called by the base class when handleRequest returns false. TestCloudServer::handle returns
    // true for unknown paths as well and answers them with its own JSON 404.
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    TestCloudServer* m_owner;
};

// A finished answer with the means to write it, shared so that it can wait in the stalled list or
// in a timer.
struct TestCloudServer::Pending
{
    Answer answer;
    std::function<void(const Answer&)> write;
};

TestCloudServer::TestCloudServer(QObject* parent)
    : QObject(parent)
    , m_http(std::make_unique<HttpServer>(this))
    , m_realtime(std::make_unique<TestCloudRealtime>())
    , m_branchId(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1"))
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The system picks the port, and baseUrl() is built from it, so it is known only after this
    // call.
    m_port = m_http->listen(QHostAddress::LocalHost, 0);
    connect(m_realtime.get(), &TestCloudRealtime::subscribed, this, &TestCloudServer::subscribed);
    addCloudRoutes();
}

TestCloudServer::~TestCloudServer() = default;

QString TestCloudServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

quint16 TestCloudServer::realtimePort() const { return m_realtime->port(); }

QString TestCloudServer::channelName() const { return QStringLiteral("private-branch.") + m_branchId; }

void TestCloudServer::addHubToken(const QString& token, const QString& deviceId)
{
    m_hubTokens.insert(token, deviceId);
}

// The token is simply forgotten: its next use gets UNAUTHENTICATED, unlike a revoked relay token,
// which gets DEVICE_REVOKED.
void TestCloudServer::removeHubToken(const QString& token) { m_hubTokens.remove(token); }

std::optional<QString> TestCloudServer::relayTokenOf(const QString& deviceId) const
{
    const auto it = m_relayDevices.constFind(deviceId);
    return it == m_relayDevices.constEnd() ? std::nullopt : std::optional<QString>(it->token);
}

void TestCloudServer::revokeRelayDevice(const QString& deviceId)
{
    const auto it = m_relayDevices.find(deviceId);
    if (it == m_relayDevices.end())
        return;
    // The token is kept as revoked before the device is erased, because authenticate() tells a
    // removed device from an unknown token by this set. An unknown device id changes nothing.
    m_revokedTokens.insert(it->token);
    m_relayDevices.erase(it);
}

void TestCloudServer::setTimeSource(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

void TestCloudServer::setClockSkew(qint64 ms) { m_skew = ms; }

// The clock for drift checks, hub presence and the times in answers, so a replaced time source or
// a skew shifts all of them together.
qint64 TestCloudServer::serverTime() const { return m_now() + m_skew; }

// Queues a fault for the next `count` requests whose path starts with `path`; "/relay" also
// catches "/relay/inbox". Without a code the body stays empty instead of holding a JSON error.
void TestCloudServer::failNext(int status, const QString& code, int count, const QString& path)
{
    const Answer answer = code.isEmpty() ? Answer{status, {}} : Answer::error(status, code);
    m_faults.append({path, count, status, answer.body, false});
}

void TestCloudServer::answerNextRaw(int status, const QByteArray& body, int count, const QString& path)
{
    m_faults.append({path, count, status, body, false});
}

// Only the endless mark matters here, since writeEndless() sends its own status line and body.
void TestCloudServer::answerNextEndless(const QString& path) { m_faults.append({path, 1, 200, {}, true}); }

void TestCloudServer::setResponseDelay(int ms) { m_delayMs = ms; }

void TestCloudServer::setStalled(bool stalled)
{
    m_stall = stalled;
    if (stalled)
        return;
    // The list is emptied before writing, so an answer stalled again by something a write sets off
    // lands in a fresh list. Held answers go out in the order they arrived, without the response
    // delay.
    const QList<std::shared_ptr<Pending>> held = std::exchange(m_stalled, {});
    for (const auto& pending : held)
        pending->write(pending->answer);
}

// No value returns to the presence worked out in hubOnline().
void TestCloudServer::setHubOnline(std::optional<bool> online) { m_hubOnline = online; }

void TestCloudServer::setRealtimeEnabled(bool enabled) { m_realtimeEnabled = enabled; }

void TestCloudServer::setRealtimeAccepting(bool accepting) { m_realtime->setAccepting(accepting); }

void TestCloudServer::setActivityTimeout(int seconds) { m_realtime->setActivityTimeout(seconds); }

void TestCloudServer::sendRealtimeRaw(const QString& text) { m_realtime->sendRaw(text); }

void TestCloudServer::dropRealtimeSockets() { m_realtime->dropAll(); }

int TestCloudServer::subscribedSockets() const { return m_realtime->subscribedCount(); }

int TestCloudServer::pingsReceived() const { return m_realtime->pingsReceived(); }

QStringList TestCloudServer::realtimeFramesReceived() const { return m_realtime->received(); }

// Reaches only sockets subscribed to this branch's channel; with none subscribed the event is
// lost, and clients catch up by polling with their cursor.
void TestCloudServer::broadcast(const QString& event, const QJsonObject& data)
{
    m_realtime->broadcast(channelName(), event, data);
}

qint64 TestCloudServer::lastSeq() const { return m_lastSeq; }

QJsonObject TestCloudServer::dumpState() const
{
    // The devices are listed without their tokens.
    QJsonArray devices;
    for (const RelayDevice& device : m_relayDevices)
        devices.append(QJsonObject{{QStringLiteral("deviceId"), device.deviceId},
                                   {QStringLiteral("name"), device.name},
                                   {QStringLiteral("mode"), device.mode}});
    return {{QStringLiteral("branchId"), m_branchId},
            {QStringLiteral("changes"), m_changes},
            {QStringLiteral("lastSeq"), m_lastSeq},
            {QStringLiteral("messages"), m_messages},
            {QStringLiteral("relayDevices"), devices},
            {QStringLiteral("hubOnline"), hubOnline()},
            {QStringLiteral("realtimeEnabled"), m_realtimeEnabled},
            {QStringLiteral("serverTime"), serverTime()}};
}

// Compares the whole path without prefix or query string. Requests answered by a fault count too.
int TestCloudServer::requestCount(const QString& path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&path](const Request& request) { return request.path == path; }));
}

// A path ending in "/" matches as a prefix, so that an id can follow it; others must match
// exactly. Where several routes fit both path and method, the one added first wins.
void TestCloudServer::addRoute(const QByteArray& method, const QString& path, Access access, Handler handler)
{
    m_routes.append({method, path, access, std::move(handler)});
}

bool TestCloudServer::handle(const QByteArray& method,
                             const QString& fullPath,
                             const QUrlQuery& query,
                             const QList<QPair<QByteArray, QByteArray>>& headers,
                             const QByteArray& body,
                             QTcpSocket* socket,
                             std::function<void(const Answer&)> write)
{
    Request request;
    request.method = method;
    request.path = fullPath.startsWith(apiPrefix) ? fullPath.mid(apiPrefix.size()) : fullPath;
    request.query = query;
    // HTTP header names ignore case, so they are stored in lower case, the form authenticate()
    // looks up.
    for (const auto& [name, value] : headers)
        request.headers.insert(name.toLower(), value);
    request.body = body;

    auto pending = std::make_shared<Pending>();
    pending->write = std::move(write);
    bool endless = false;
    // Faults come before routing: the handler does not run, so a push answered this way stores
    // nothing, and neither the token nor the path prefix is checked. The oldest matching fault is
    // used first.
    const auto fault = std::find_if(m_faults.begin(), m_faults.end(),
                                    [&request](const Fault& f) { return request.path.startsWith(f.path); });
    if (fault != m_faults.end()) {
        pending->answer = {fault->status, fault->body};
        endless = fault->endless;
        // The count drops after use, so a fault queued with 0 still hits once, and one queued with
        // 3 is erased by its third request.
        if (--fault->count <= 0)
            m_faults.erase(fault);
    } else if (!fullPath.startsWith(apiPrefix)) {
        pending->answer = Answer::error(404, QStringLiteral("NOT_FOUND"));
    } else {
        // The handler takes effect now, even when its answer is then delayed or stalled. A test
        // can thus have a change stored while the client is still waiting or has timed out.
        pending->answer = route(request);
    }
    // Recorded after routing so that the entry includes the caller set by authenticate().
    m_requests.append(request);
    // An endless answer bypasses both the stall and the delay.
    if (endless)
        writeEndless(socket);
    else
        deliver(pending);
    // Says that the request was handled, not that the answer has gone out, which may still be held
    // back.
    emit requestReceived(request.path);
    return true;
}

void TestCloudServer::deliver(std::shared_ptr<Pending> pending)
{
    // The stall is checked before the delay, so a held answer waits for setStalled(false) and
    // starts no timer.
    if (m_stall) {
        m_stalled.append(std::move(pending));
        return;
    }
    if (m_delayMs > 0) {
        // With this object as context, the timer does not fire after the server is destroyed.
        QTimer::singleShot(m_delayMs, this, [pending] { pending->write(pending->answer); });
        return;
    }
    pending->write(pending->answer);
}

void TestCloudServer::writeEndless(QTcpSocket* socket)
{
    // The announced length is far beyond what a client should accept, and the body is an open
    // bracket followed by blanks, which is valid JSON so far but never complete.
    socket->write(
        "HTTP/1.1 200 OK\r\ncontent-type: application/json\r\ncontent-length: 99999999999\r\n\r\n[");
    const QByteArray chunk(64 * 1024, ' ');
    const QPointer<QTcpSocket> guard(socket);
    // Adds a 64 KiB chunk only while less than 256 KiB is waiting, so a client that reads slowly
    // or not at all does not make the buffer grow without bound. Each bytesWritten signal calls it
    // again until the connection ends.
    auto pump = [guard, chunk] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState &&
            guard->bytesToWrite() < 4 * chunk.size())
            guard->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

// Returns the refusal, or nothing on success, in which case request.caller is set. Handlers on
// routes that are not open rely on that when they dereference the caller.
std::optional<Answer> TestCloudServer::authenticate(Request& request)
{
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Bearer "))
        return Answer::error(401, QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Kimlik yok"));
    const QString token = QString::fromUtf8(header.mid(7));
    if (const auto hub = m_hubTokens.constFind(token); hub != m_hubTokens.constEnd()) {
        request.caller = Caller{Caller::Kind::hub, *hub};
        // Any request with a valid hub token counts as a sign of life for hubOnline(), even one
        // that route() then refuses because the route is for relays.
        m_lastHubRequestAt = serverTime();
        return std::nullopt;
    }
    if (m_revokedTokens.contains(token))
        return Answer::error(401, QStringLiteral("DEVICE_REVOKED"), QStringLiteral("Cihaz kaldırıldı"));
    for (const RelayDevice& device : std::as_const(m_relayDevices)) {
        if (device.token == token) {
            request.caller = Caller{Caller::Kind::relay, device.deviceId};
            return std::nullopt;
        }
    }
    return Answer::error(401, QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Geçersiz anahtar"));
}

// A path found under another method gives 405, an unknown path 404. The token is checked only once
// path and method both fit, so a wrong method gets 405 even without credentials.
Answer TestCloudServer::route(Request& request)
{
    bool pathKnown = false;
    for (const Route& candidate : std::as_const(m_routes)) {
        const bool matches = candidate.path.endsWith(QLatin1Char('/'))
                                 ? request.path.startsWith(candidate.path)
                                 : request.path == candidate.path;
        if (!matches)
            continue;
        pathKnown = true;
        if (candidate.method != request.method)
            continue;
        if (candidate.access != Access::open) {
            if (const std::optional<Answer> refusal = authenticate(request))
                return *refusal;
            const bool hub = request.caller->kind == Caller::Kind::hub;
            if (candidate.access == Access::hub && !hub)
                return Answer::error(403, QStringLiteral("HUB_ONLY"));
            if (candidate.access == Access::relay && hub)
                return Answer::error(403, QStringLiteral("FORBIDDEN"));
        }
        return candidate.handler(request);
    }
    return pathKnown ? Answer::error(405, QStringLiteral("METHOD_NOT_ALLOWED"))
                     : Answer::error(404, QStringLiteral("NOT_FOUND"));
}

void TestCloudServer::addCloudRoutes()
{
    auto bind = [this](Answer (TestCloudServer::*handler)(const Request&)) {
        return [this, handler](const Request& request) { return (this->*handler)(request); };
    };
    addRoute("POST", QStringLiteral("/sync/push"), Access::hub, bind(&TestCloudServer::push));
    addRoute("GET", QStringLiteral("/sync/pull"), Access::hubOrRelay, bind(&TestCloudServer::pull));
    addRoute("POST", QStringLiteral("/relay/devices"), Access::hub, bind(&TestCloudServer::registerDevice));
    // The trailing slash makes this a prefix route for the device id; it does not catch the POST
    // path above, which has no slash.
    addRoute("DELETE", QStringLiteral("/relay/devices/"), Access::hub, bind(&TestCloudServer::removeDevice));
    addRoute("GET", QStringLiteral("/relay/status"), Access::relay, bind(&TestCloudServer::relayStatus));
    addRoute("POST", QStringLiteral("/relay/messages"), Access::relay, bind(&TestCloudServer::postMessage));
    addRoute("GET", QStringLiteral("/relay/inbox"), Access::hub, bind(&TestCloudServer::inbox));
    addRoute("GET", QStringLiteral("/realtime"), Access::hub, bind(&TestCloudServer::realtimeConfig));
    addRoute("POST", QStringLiteral("/broadcasting/auth"), Access::hub, bind(&TestCloudServer::authorize));
}

Answer TestCloudServer::push(const Request& request)
{
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body || !body->value(QStringLiteral("deviceId")).isString() ||
        !body->value(QStringLiteral("changes")).isArray())
        return badRequest();
    const QJsonArray changes = body->value(QStringLiteral("changes")).toArray();
    for (const QJsonValue& change : changes) {
        if (!change.isObject() ||
            !allStrings(change.toObject(), {"changeId", "table", "rowId", "op", "hlc"}) ||
            !change.toObject().value(QStringLiteral("data")).isObject())
            return badRequest();
    }
    const qint64 now = serverTime();
    QJsonArray accepted;
    QJsonArray rejected;
    const qint64 before = m_lastSeq;
    for (const QJsonValue& value : changes) {
        QJsonObject change = value.toObject();
        const QString changeId = change.value(QStringLiteral("changeId")).toString();
        // A known changeId is confirmed without a new seq, so a client that resends after a lost
        // answer is not left retrying and the change is not stored twice.
        if (m_changeIds.contains(changeId)) {
            accepted.append(changeId);
            continue;
        }
        bool ok = false;
        // The first 15 characters of the hlc are read as milliseconds: "001700000000000" followed
        // by more text gives 1700000000000.
        const qint64 physical = change.value(QStringLiteral("hlc")).toString().left(15).toLongLong(&ok);
        if (!ok)
            return badRequest();
        // Only clocks running ahead are refused: a change 60,000 ms ahead is stored, one 60,001 ms
        // ahead is rejected. Old timestamps pass however far back they lie.
        if (physical - now > 60'000) {
            rejected.append(QJsonObject{{QStringLiteral("changeId"), changeId},
                                        {QStringLiteral("reason"), QStringLiteral("CLOCK_DRIFT")}});
            continue;
        }
        change.remove(QStringLiteral("seq"));
        // The seq and origin come from the server, replacing what the client put there. The origin
        // is the device behind the token, not the deviceId in the body.
        change.insert(QStringLiteral("seq"), ++m_lastSeq);
        change.insert(QStringLiteral("origin"), request.caller->deviceId);
        m_changes.append(change);
        m_changeIds.insert(changeId);
        accepted.append(changeId);
    }
    // One event covers the batch: three changes stored after seq 10 announce 13. A batch of only
    // duplicates and rejections announces nothing.
    if (m_lastSeq != before) {
        broadcast(QStringLiteral("changed"),
                  {{QStringLiteral("origin"), request.caller->deviceId}, {QStringLiteral("seq"), m_lastSeq}});
        emit changesStored(m_lastSeq);
    }
    return Answer::json({{QStringLiteral("accepted"), accepted},
                         {QStringLiteral("rejected"), rejected},
                         {QStringLiteral("serverTime"), serverTime()}});
}

Answer TestCloudServer::pull(const Request& request)
{
    // Changes are not filtered by origin, so a device also gets back what it pushed itself.
    QJsonObject answer = page(m_changes, QStringLiteral("changes"), request.query, 500);
    answer.insert(QStringLiteral("serverTime"), serverTime());
    return Answer::json(answer);
}

Answer TestCloudServer::registerDevice(const Request& request)
{
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body || !allStrings(*body, {"device_id", "device_name", "mode"}))
        return badRequest();
    const QString deviceId = body->value(QStringLiteral("device_id")).toString();
    // Registering a known device again replaces its token, and the old one answers DEVICE_REVOKED
    // from then on.
    if (const auto old = m_relayDevices.constFind(deviceId); old != m_relayDevices.constEnd())
        m_revokedTokens.insert(old->token);
    RelayDevice device{deviceId, body->value(QStringLiteral("device_name")).toString(),
                       body->value(QStringLiteral("mode")).toString(), randomToken()};
    m_relayDevices.insert(deviceId, device);
    // The cursor is the current end of the change list, so a device that pulls from it sees only
    // later changes.
    return Answer::json({{QStringLiteral("token"), device.token},
                         {QStringLiteral("branchId"), m_branchId},
                         {QStringLiteral("cursor"), m_lastSeq}});
}

Answer TestCloudServer::removeDevice(const Request& request)
{
    const QString deviceId =
        QUrl::fromPercentEncoding(request.path.mid(QStringLiteral("/relay/devices/").size()).toUtf8());
    // Checked here because revokeRelayDevice() passes over an unknown id in silence.
    if (!m_relayDevices.contains(deviceId))
        return Answer::error(404, QStringLiteral("NOT_FOUND"));
    revokeRelayDevice(deviceId);
    return Answer::json({{QStringLiteral("ok"), true}});
}

Answer TestCloudServer::relayStatus(const Request&)
{
    return Answer::json({{QStringLiteral("hub"), QJsonObject{{QStringLiteral("online"), hubOnline()}}}});
}

Answer TestCloudServer::postMessage(const Request& request)
{
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body || !allStrings(*body, {"id", "type"}) || !body->value(QStringLiteral("payload")).isObject())
        return badRequest();
    const QString id = body->value(QStringLiteral("id")).toString();
    const bool duplicate = m_messageIds.contains(id);
    qint64 seq = 0;
    // A resent id gets the seq of the stored message back; the type and payload of the repeat are
    // ignored, and nothing is broadcast.
    if (duplicate) {
        for (const QJsonValue& message : std::as_const(m_messages)) {
            if (message.toObject().value(QStringLiteral("id")).toString() == id)
                seq = message.toObject().value(QStringLiteral("seq")).toInteger();
        }
    } else {
        // Messages count separately from changes, so a message seq must not be used as a cursor
        // for pull().
        seq = ++m_lastMessageSeq;
        m_messageIds.insert(id);
        m_messages.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("type"), body->value(QStringLiteral("type"))},
            {QStringLiteral("payload"), body->value(QStringLiteral("payload"))},
            {QStringLiteral("origin"), QJsonObject{{QStringLiteral("deviceId"), request.caller->deviceId}}},
            {QStringLiteral("seq"), seq}});
        // The event carries only the seq; the hub fetches the message itself from the inbox.
        broadcast(QStringLiteral("relay"), {{QStringLiteral("seq"), seq}});
        emit messageStored(seq);
    }
    return Answer::json({{QStringLiteral("duplicate"), duplicate},
                         {QStringLiteral("hub"), QJsonObject{{QStringLiteral("online"), hubOnline()}}},
                         {QStringLiteral("seq"), seq}});
}

Answer TestCloudServer::inbox(const Request& request)
{
    // Reading removes nothing: the hub moves on by raising `since`, and asking again with the old
    // value returns the same messages.
    return Answer::json(page(m_messages, QStringLiteral("messages"), request.query, 100));
}

Answer TestCloudServer::realtimeConfig(const Request&)
{
    if (!m_realtimeEnabled)
        return Answer::json({{QStringLiteral("enabled"), false}});
    return Answer::json({{QStringLiteral("enabled"), true},
                         {QStringLiteral("channel"), channelName()},
                         {QStringLiteral("scheme"), QStringLiteral("http")},
                         {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                         {QStringLiteral("port"), m_realtime->port()},
                         {QStringLiteral("key"), m_realtime->key()}});
}

Answer TestCloudServer::authorize(const Request& request)
{
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body || !allStrings(*body, {"socket_id", "channel_name"}))
        return badRequest();
    // Only this branch's channel gets signed. The socket id is taken as sent, and a wrong one
    // shows up when the realtime server checks the subscription.
    if (body->value(QStringLiteral("channel_name")).toString() != channelName())
        return Answer::error(403, QStringLiteral("FORBIDDEN"));
    return Answer::json(
        {{QStringLiteral("auth"),
          m_realtime->sign(body->value(QStringLiteral("socket_id")).toString(), channelName())}});
}

bool TestCloudServer::hubOnline() const
{
    // A value set by the test overrides everything below.
    if (m_hubOnline)
        return *m_hubOnline;
    // A live subscription is enough by itself. Otherwise the last hub request may be up to 60,000
    // ms old, so moving the clock skew forward by 61 seconds after it turns an unsubscribed hub
    // offline.
    return m_realtime->subscribedCount() > 0 ||
           (m_lastHubRequestAt && serverTime() - *m_lastHubRequestAt <= 60'000);
}
