/*
 * Keeps one WebSocket subscription alive through a loop of coroutines, socket signals and timers.
 * `start` launches `openConnection`, which fetches the configuration and opens a socket; `onFrame`
 * then answers the service's greeting by launching `subscribe`, and the confirmation frame marks
 * the channel connected. Failed requests, socket errors and timeouts meet in `onConnectionLost`,
 * which closes the socket and arms the timer that runs `openConnection` again. `m_running` gates
 * that loop, and `m_socket` identifies the current connection. Both coroutines check after their
 * wait that the object still exists before they touch a member.
 */
#include "sync/cloud/RealtimeChannel.h"

#include "core/json/JsonReader.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "sync/BackOff.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudException.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace {

const QString eventKey = QStringLiteral("event");
const QString dataKey = QStringLiteral("data");

// The "data" of a frame: an object stays; a text holding a JSON object is that object;
// anything else is empty.
QJsonObject decodeEventData(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isString() && !value.toString().isEmpty()) {
        // Text that is not valid JSON gives a null document, so it ends as the empty object below
        // instead of an error.
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
        if (document.isObject())
            return document.object();
    }
    return {};
}

} // namespace

std::optional<QUrl> realtimeSocketUrl(const QJsonObject& config)
{
    const QJsonValue host = config.value(QStringLiteral("host"));
    if (!config.value(QStringLiteral("channel")).isString() || !host.isString() || host.toString().isEmpty())
        return std::nullopt;
    const bool secure = config.value(QStringLiteral("scheme")).toString() == QLatin1String("https");
    int port = secure ? 443 : 80;
    const QJsonValue portValue = config.value(QStringLiteral("port"));
    if (portValue.isDouble()) {
        // Truncated first, then checked, then converted: 8080.9 gives 8080, while 0.5 becomes 0
        // and is refused. The range check also keeps a huge number away from the `int` conversion.
        // A port that is not a JSON number leaves the scheme's default in place.
        const double number = std::trunc(portValue.toDouble());
        if (number < 1 || number > 65535)
            return std::nullopt;
        port = int(number);
    }
    QUrl url;
    url.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(host.toString());
    url.setPort(port);
    url.setPath(QStringLiteral("/app/") + config.value(QStringLiteral("key")).toString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("client"), QStringLiteral("brevano-qt"));
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.0"));
    query.addQueryItem(QStringLiteral("flash"), QStringLiteral("false"));
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<QJsonObject> getRealtimeConfig(CloudClient& client)
{
    auto requesting = client.request("GET", QStringLiteral("/realtime"));
    co_return co_await std::move(requesting);
}

QCoro::Task<QString> authorizeChannel(CloudClient& client, QString channelName, QString socketId)
{
    const QJsonObject body{{QStringLiteral("socket_id"), socketId},
                           {QStringLiteral("channel_name"), channelName}};
    auto requesting = client.request("POST", QStringLiteral("/broadcasting/auth"), body);
    const QJsonObject answer = co_await std::move(requesting);
    co_return json::requireString(answer, QStringLiteral("auth"), {});
}

RealtimeChannel::RealtimeChannel(std::unique_ptr<CloudClient> client,
                                 EventHandler handler,
                                 std::shared_ptr<Scheduler> scheduler,
                                 QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_handler(std::move(handler))
    , m_scheduler(std::move(scheduler))
{
}

// Does not go through `closeSocket`, so no `connectedChanged` is emitted from a half-destroyed
// object. The socket itself is a child of this object and is deleted with it.
RealtimeChannel::~RealtimeChannel()
{
    m_running = false;
    m_reconnectTimer.reset();
    m_pingTimer.reset();
    m_connectDeadline.reset();
    if (m_socket) {
        // Must come before `abort`, which can emit `disconnected` and would re-enter
        // `onConnectionLost` during destruction.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void RealtimeChannel::start()
{
    // A second call while running would start a parallel `openConnection`.
    if (m_running)
        return;
    m_running = true;
    detachTask(openConnection());
}

void RealtimeChannel::stop()
{
    // Cleared first, so that an `openConnection` waiting for its configuration ends when it
    // resumes, and slots on `connectedChanged` already see the channel as not running.
    m_running = false;
    m_reconnectTimer.reset();
    closeSocket();
}

QCoro::Task<void> RealtimeChannel::openConnection()
{
    if (!m_running)
        co_return;
    const QPointer<RealtimeChannel> self(this);
    QJsonObject config;
    std::optional<QString> failure;
    try {
        config = co_await getRealtimeConfig(*m_client);
    } catch (const std::exception& e) {
        // Kept as text and handled after the liveness check, because `onConnectionLost` uses
        // members of an object that may be gone by now.
        failure = QString::fromUtf8(e.what());
    }
    // `self` has to be tested first: reading `m_running` is already an access to this object.
    if (!self || !m_running)
        co_return;
    if (failure) {
        onConnectionLost(failure);
        co_return;
    }
    // Anything but the JSON value true counts as disabled, including a missing member, 1 or
    // "true". This is no failure, so `m_attempts` stays as it is and the long fixed delay applies
    // instead of the back-off.
    if (config.value(QStringLiteral("enabled")) != QJsonValue(true)) {
        scheduleReconnect(disabledRetryMs);
        co_return;
    }
    const std::optional<QUrl> url = realtimeSocketUrl(config);
    if (!url) {
        onConnectionLost(QStringLiteral("Gerçek zamanlı kanal ayarı eksik"));
        co_return;
    }
    // Drops a socket left from an earlier attempt, along with its timers, before `m_socket` is
    // overwritten.
    closeSocket();
    m_channel = config.value(QStringLiteral("channel")).toString();

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
    m_socket = socket;
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeChannel::onFrame);
    // The deadline covers reaching the connected state, not the subscription that follows.
    QObject::connect(socket, &QWebSocket::connected, this, [this] { m_connectDeadline.reset(); });
    // An ordinary end carries no error text, so it reconnects without a warning in the log.
    QObject::connect(socket, &QWebSocket::disconnected, this, [this] { onConnectionLost(std::nullopt); });
    QObject::connect(
        socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) { onConnectionLost(socket->errorString()); });
    m_connectDeadline = m_scheduler->schedule(connectTimeoutMs, false, [this] {
        m_connectDeadline.reset();
        onConnectionLost(QStringLiteral("TIMEOUT"));
    });
    socket->open(*url);
}

void RealtimeChannel::onFrame(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject frame = document.object();
    const QJsonValue eventValue = frame.value(eventKey);
    if (!eventValue.isString())
        return;
    const QString event = eventValue.toString();
    const QJsonObject data = decodeEventData(frame.value(dataKey));

    if (event == QLatin1String("pusher:connection_established")) {
        const QJsonValue socketId = data.value(QStringLiteral("socket_id"));
        // The current socket goes along so that `subscribe` can tell, after its request, whether
        // it was replaced.
        if (socketId.isString())
            detachTask(subscribe(socketId.toString(), m_socket));
        const QJsonValue timeout = data.value(QStringLiteral("activity_timeout"));
        qint64 seconds = 60;
        // Clamped while still a double, so the conversion to `qint64` stays in range.
        if (timeout.isDouble() && std::isfinite(timeout.toDouble()))
            seconds = qint64(std::clamp(timeout.toDouble(), 0.0, 86'400.0));
        // The floor of 10 s keeps an announced 0 from giving a repeating timer without a pause. An
        // announced 120 gives 120000 ms, 3 gives 10000 ms, and a missing value gives 60000 ms.
        m_pingTimer = m_scheduler->schedule(std::max<qint64>(seconds, 10) * 1000, true, [this] {
            send(QJsonObject{{eventKey, QStringLiteral("pusher:ping")}, {dataKey, QJsonObject()}});
        });
    } else if (event == QLatin1String("pusher:ping")) {
        send(QJsonObject{{eventKey, QStringLiteral("pusher:pong")}, {dataKey, QJsonObject()}});
    } else if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        // Reset on the confirmed subscription rather than on connecting, so a service that accepts
        // the socket but not the subscription still meets growing delays.
        m_attempts = 0;
        setConnected(true);
    } else if (event == QLatin1String("pusher:error")) {
        logWarning(QStringLiteral("Gerçek zamanlı kanal hatası"),
                   QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    } else if (event != QLatin1String("pusher:pong") &&
               frame.value(QStringLiteral("channel")) == QJsonValue(m_channel) && m_handler) {
        // Frames that name another channel, or none, do not get here.
        m_handler(event, data);
    }
}

// The parameters are taken by value because the coroutine goes on after the caller's frame has
// ended.
QCoro::Task<void> RealtimeChannel::subscribe(QString socketId, QPointer<QWebSocket> socket)
{
    const QPointer<RealtimeChannel> self(this);
    // Copied because a reconnect during the request may change `m_channel`; the authorisation and
    // the subscribe frame must name the same channel.
    const QString channel = m_channel;
    QString auth;
    std::optional<QString> failure;
    try {
        auth = co_await authorizeChannel(*m_client, channel, socketId);
    } catch (const CloudException& e) {
        failure = e.text();
    }
    // The socket it was meant for may have gone meanwhile.
    if (!self || !socket || socket != m_socket)
        co_return;
    // A refused authorisation is treated like a lost connection: the open socket is closed and the
    // whole sequence starts again after the back-off.
    if (failure) {
        onConnectionLost(failure);
        co_return;
    }
    send(QJsonObject{
        {eventKey, QStringLiteral("pusher:subscribe")},
        {dataKey, QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("auth"), auth}}}});
}

// An error counts even without a socket, since a failed configuration request comes here before
// one exists and must still arm the next attempt.
void RealtimeChannel::onConnectionLost(std::optional<QString> error)
{
    // A loss reported twice (an error, then the end) reconnects once.
    if (!m_socket && !error)
        return;
    closeSocket();
    if (!m_running)
        return;
    // Counted before the delay is computed, so the first loss passes 1 to `backOffMs`. It also
    // limits the warning to the first failure in a row.
    ++m_attempts;
    if (error && m_attempts == 1)
        logWarning(QStringLiteral("Gerçek zamanlı bağlantı koptu"), error);
    scheduleReconnect(backOffMs(m_attempts, firstReconnectMs, maxReconnectMs));
}

void RealtimeChannel::scheduleReconnect(qint64 delayMs)
{
    m_reconnectTimer.reset();
    if (!m_running)
        return;
    m_reconnectTimer = m_scheduler->schedule(delayMs, false, [this] {
        // Cleared before the attempt begins, so `isWaitingToReconnect` is false while the attempt
        // runs.
        m_reconnectTimer.reset();
        detachTask(openConnection());
    });
}

void RealtimeChannel::closeSocket()
{
    m_pingTimer.reset();
    m_connectDeadline.reset();
    setConnected(false);
    QWebSocket* socket = m_socket.data();
    // Cleared before the abort, so a repeated report without an error finds no socket and is
    // ignored.
    m_socket.clear();
    if (!socket)
        return;
    // Its further signals would report this loss again.
    socket->disconnect(this);
    socket->abort();
    // Deferred because this may be running inside one of the socket's own signals.
    socket->deleteLater();
}

void RealtimeChannel::send(const QJsonObject& frame)
{
    // A frame that cannot go out now is dropped, not queued.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RealtimeChannel::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    // Set before the signal, so a slot that asks `isConnected` gets the new value.
    m_connected = connected;
    emit connectedChanged(connected);
}
