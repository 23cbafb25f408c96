#pragma once

// A local stand-in for the vendor's cloud, speaking its API over real HTTP and WebSocket on
// 127.0.0.1 (ports chosen by the system): bearer tokens for main registers and relay devices,
// the change feed ("/sync/push", "/sync/pull"), the relay ("/relay/..."), and the realtime
// channel ("/realtime", "/broadcasting/auth" and a Pusher-protocol socket on its own port).
// Tests steer it: failing, refusing, slow or stalled answers, raw or endless bodies, a skewed
// clock, realtime off, dropped sockets, and a dump of its state. Later endpoints join through
// addRoute. The program itself never starts it.
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class TestCloudRealtime;

namespace testcloud {

// Who a request's bearer token belongs to.
struct Caller
{
    enum class Kind
    {
        hub,   // a main register (or another origin with a cloud token)
        relay, // a paired device with a relay token
    };
    Kind kind = Kind::hub;
    QString deviceId;
};

struct Request
{
    QByteArray method;
    QString path; // below "/api/v1"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    std::optional<Caller> caller;
};

struct Answer
{
    int status = 200;
    QByteArray body;

    static Answer json(const QJsonObject& object, int status = 200);
    static Answer error(int status, const QString& code, const QString& message = {});
};

} // namespace testcloud

class TestCloudServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<testcloud::Answer(const testcloud::Request&)>;
    enum class Access
    {
        open,
        hub,
        relay,
        hubOrRelay,
    };

    explicit TestCloudServer(QObject* parent = nullptr);
    ~TestCloudServer() override;

    // "http://127.0.0.1:<port>", the address a client is given (it appends "/api/v1").
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] quint16 realtimePort() const;
    [[nodiscard]] const QString& branchId() const { return m_branchId; }
    [[nodiscard]] QString channelName() const;

    // --- Credentials ---
    // A cloud token of a main register or another origin, with that device's id.
    void addHubToken(const QString& token, const QString& deviceId);
    void removeHubToken(const QString& token);
    // The relay token of a registered device, while it is valid.
    [[nodiscard]] std::optional<QString> relayTokenOf(const QString& deviceId) const;
    // Answers the device's token with 401 "DEVICE_REVOKED" from now on.
    void revokeRelayDevice(const QString& deviceId);

    // --- Time ---
    void setTimeSource(std::function<qint64()> nowMs);
    void setClockSkew(qint64 ms);
    [[nodiscard]] qint64 serverTime() const;

    // --- Faults: each rule answers the next `count` requests whose path starts with `path`
    // (empty: any), before routing and authentication. ---
    void failNext(int status, const QString& code = {}, int count = 1, const QString& path = {});
    void answerNextRaw(int status, const QByteArray& body, int count = 1, const QString& path = {});
    // A 200 head announcing a huge body, then bytes for as long as the client reads them.
    void answerNextEndless(const QString& path = {});
    // Answers come this much later (real time).
    void setResponseDelay(int ms);
    // Held answers are not written until release; dropped ones never are.
    void setStalled(bool stalled);
    [[nodiscard]] int stalledCount() const { return int(m_stalled.size()); }

    // --- Relay and realtime ---
    // The main register's online flag as the relay reports it; none: online while a main
    // register asked anything within the last 60 s of server time.
    void setHubOnline(std::optional<bool> online);
    void setRealtimeEnabled(bool enabled);
    // Off: realtime sockets are closed as soon as they connect.
    void setRealtimeAccepting(bool accepting);
    // Below 0: no activity timeout in the connection frame.
    void setActivityTimeout(int seconds);
    // A text frame, whatever it holds, to every realtime socket.
    void sendRealtimeRaw(const QString& text);
    void dropRealtimeSockets();
    [[nodiscard]] int subscribedSockets() const;
    [[nodiscard]] int pingsReceived() const;
    [[nodiscard]] QStringList realtimeFramesReceived() const;
    // Sends an event of the branch channel to every subscribed socket.
    void broadcast(const QString& event, const QJsonObject& data);

    // --- State ---
    // The stored changes (with "seq" and "origin") and messages (with "seq" and "origin").
    [[nodiscard]] QJsonArray changes() const { return m_changes; }
    [[nodiscard]] QJsonArray messages() const { return m_messages; }
    [[nodiscard]] qint64 lastSeq() const;
    // Changes, messages, devices (without tokens) and settings as one object.
    [[nodiscard]] QJsonObject dumpState() const;
    // Every request received, in order.
    [[nodiscard]] const QList<testcloud::Request>& requests() const { return m_requests; }
    [[nodiscard]] int requestCount(const QString& path) const;

    // Adds a route under "/api/v1"; a `path` ending in "/" matches every path below it.
    void addRoute(const QByteArray& method, const QString& path, Access access, Handler handler);

signals:
    void requestReceived(const QString& path);
    void changesStored(qint64 lastSeq);
    void messageStored(qint64 seq);
    void subscribed();

private:
    class HttpServer;
    struct Route
    {
        QByteArray method;
        QString path;
        Access access;
        Handler handler;
    };
    struct Fault
    {
        QString path;
        int count = 1;
        int status = 200;
        QByteArray body;
        bool endless = false;
    };
    struct RelayDevice
    {
        QString deviceId;
        QString name;
        QString mode;
        QString token;
    };
    struct Pending;

    bool handle(const QByteArray& method,
                const QString& fullPath,
                const QUrlQuery& query,
                const QList<QPair<QByteArray, QByteArray>>& headers,
                const QByteArray& body,
                QTcpSocket* socket,
                std::function<void(const testcloud::Answer&)> write);
    testcloud::Answer route(testcloud::Request& request);
    std::optional<testcloud::Answer> authenticate(testcloud::Request& request);
    void deliver(std::shared_ptr<Pending> pending);
    void writeEndless(QTcpSocket* socket);
    void addCloudRoutes();

    testcloud::Answer push(const testcloud::Request& request);
    testcloud::Answer pull(const testcloud::Request& request);
    testcloud::Answer registerDevice(const testcloud::Request& request);
    testcloud::Answer removeDevice(const testcloud::Request& request);
    testcloud::Answer relayStatus(const testcloud::Request& request);
    testcloud::Answer postMessage(const testcloud::Request& request);
    testcloud::Answer inbox(const testcloud::Request& request);
    testcloud::Answer realtimeConfig(const testcloud::Request& request);
    testcloud::Answer authorize(const testcloud::Request& request);
    bool hubOnline() const;

    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<TestCloudRealtime> m_realtime;
    quint16 m_port = 0;
    QString m_branchId;
    QList<Route> m_routes;

    QHash<QString, QString> m_hubTokens;        // token -> device id
    QHash<QString, RelayDevice> m_relayDevices; // device id -> device
    QSet<QString> m_revokedTokens;

    std::function<qint64()> m_now;
    qint64 m_skew = 0;
    std::optional<qint64> m_lastHubRequestAt;
    std::optional<bool> m_hubOnline;
    bool m_realtimeEnabled = true;

    QList<Fault> m_faults;
    int m_delayMs = 0;
    bool m_stall = false;
    QList<std::shared_ptr<Pending>> m_stalled;

    QJsonArray m_changes;
    QSet<QString> m_changeIds;
    qint64 m_lastSeq = 0;
    QJsonArray m_messages;
    QSet<QString> m_messageIds;
    qint64 m_lastMessageSeq = 0;
    QList<testcloud::Request> m_requests;
};
