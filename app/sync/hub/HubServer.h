#pragma once

// The main register's server for the other devices of its branch: one HTTP server with the
// "/sync/ws" WebSocket on the same port. Devices pair with a code, then authenticate every request
// with their token; they push and pull changes, forward print jobs, take ticket-edit locks, report
// incoming calls and fetch cloud-relay credentials. Every new highest outbox seq reaches every
// open socket as {"type":"changed","seq":N}.
//
// Answers are compact JSON; refusals are {"error": CODE}. Each connection is guarded before the
// HTTP server reads it (see ConnectionGuard), so no peer can make the hub buffer a body larger
// than its route takes or hold a connection by sending slowly. Everything runs on the event loop
// of the thread that owns the server; SQL runs on the database worker.
#include "core/time/Clock.h"
#include "data/tables/PairedDevicesTable.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"
#include "sync/hub/ActiveDeviceTokens.h"
#include "sync/hub/HubInfo.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/HubRequest.h"
#include "sync/hub/HubRouter.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/PairingCode.h"
#include "sync/hub/PairingRefusalLog.h"
#include "sync/hub/PairingThrottle.h"

#include <QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class Connection;
class CallerRingHandler;
class CloudRelayLink;
class GuardedTcpServer;
class HubHttpServer;
class HubResponder;
class LiveQuery;
class PrintJobHandler;
class QWebSocket;
class RemoteChangeApplier;
class SyncWriteContext;
class TicketLockTable;

class HubServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 8787;

    // What the server hands work to; each may be left out.
    struct Services
    {
        std::function<QString()> hubName;                     // none: "Brevano Hub"
        std::shared_ptr<PrintJobHandler> printHandler;        // none: jobs wait in `print_jobs`
        std::shared_ptr<TicketLockTable> lockTable;           // none: a new table on the clock
        std::shared_ptr<CallerRingHandler> callerRingHandler; // none: "/caller/ring" is not supported
        std::shared_ptr<CloudRelayLink> cloudLink;            // none: the hub has no cloud connection
        std::shared_ptr<const Clock> clock;                   // none: the system clock
        HubLimits limits;
    };

    // The database and the write context must outlive the server.
    HubServer(AppDatabase& database,
              SyncWriteContext& writeContext,
              Services services = {},
              QObject* parent = nullptr);
    ~HubServer() override;

    // Reads the active devices, binds and starts serving and watching the outbox; the bound
    // port. Started already: the port, without binding again. A bind failure throws StateError.
    QCoro::Task<quint16> startHttp(QHostAddress address = QHostAddress(QHostAddress::AnyIPv4),
                                   quint16 port = defaultPort);
    // Stops listening, drops every connection and closes every device socket. The pairing code
    // and the locks stay, so a later start serves with the same state.
    void stop();
    // stop(), and no further connected-device events. Final.
    void dispose();
    [[nodiscard]] std::optional<quint16> port() const { return m_port; }

    // The hub as devices see it: its name, ids, the bound port (8787 while not bound) and clock.
    [[nodiscard]] HubInfo currentHubInfo() const;

    // The code to show; creates or renews it.
    QString currentPairingCode();
    // Replaces the code now (the panel's "New Code").
    QString newPairingCode();
    // Revokes the device's token, closes its sockets and asks the relay to forget it (a failure
    // of the relay is logged and ignored).
    QCoro::Task<void> unpairDevice(QString deviceId);

    // The devices with an open "/sync/ws" socket.
    [[nodiscard]] QSet<QString> connectedDeviceIds() const;

    // A push that reached the hub through the cloud relay: applied as over HTTP when the sender is
    // an active paired terminal or waiter device and the push names it; otherwise every change is
    // rejected with "UNAUTHORIZED".
    QCoro::Task<PushResponse> applyRelayedPush(PushRequest push, QString senderDeviceId);
    QCoro::Task<std::optional<PairedDevice>> findActivePairedDevice(QString deviceId);
    // The active device holding the token (noting when and from where it was seen), or none.
    QCoro::Task<std::optional<PairedDevice>> authenticateDevice(std::optional<QString> token,
                                                                std::optional<QString> address);

    [[nodiscard]] const std::shared_ptr<TicketLockTable>& lockTable() const { return m_lockTable; }

signals:
    // The whole set of devices with an open socket, after each change of it.
    void connectedDevicesChanged(const QSet<QString>& deviceIds);
    // A new pairing code stands (renewed, replaced by "New Code" or used up by a pairing); the
    // panel shows it.
    void pairingCodeChanged(const QString& code);
    // A start has bound or failed; a second start waits for it.
    void startFinished();

private:
    struct Call
    {
        HubRequest request;
        std::optional<PairedDevice> device; // the authenticated sender
        std::shared_ptr<HubResponder> responder;
        // A push read while its sender is being looked up, or why it could not be read.
        std::optional<PushRequest> push;
        std::exception_ptr bodyError;
    };
    using Handler = QCoro::Task<void> (HubServer::*)(Call);
    // The sender of a request whose handler looks it up in its own trip to the database worker
    // (see `lookupInHandler`), as that trip needs it.
    struct SenderLookup
    {
        QString tokenHash;
        qint64 now = 0;
        std::optional<QString> address;

        [[nodiscard]] std::optional<PairedDevice> run(Connection& connection) const;
    };
    // Work on the request that may run while the sender is looked up in the database; its
    // failures are kept for the handler, so that an unknown sender still gets 401 first.
    using Preflight = void (*)(Call&);

    HubRouter buildRouter();
    void addRoute(HubRouter& router,
                  QHttpServerRequest::Method method,
                  const QString& path,
                  RouteAccess access,
                  qint64 bodyLimit,
                  Handler handler,
                  Preflight preflight = nullptr,
                  bool lookupInHandler = false);
    // `lookupInHandler`: the handler looks the sender up itself, in the same trip to the database
    // worker as its work (`senderLookup`, `admitSender`); the busiest routes save a trip so.
    static QCoro::Task<void> runRoute(QPointer<HubServer> self,
                                      QString path,
                                      RouteAccess access,
                                      Handler handler,
                                      Preflight preflight,
                                      bool lookupInHandler,
                                      HubRequest request,
                                      std::shared_ptr<HubResponder> responder);
    // What the handler's job needs to look up the sender; none (and 401 answered) without a token.
    std::optional<SenderLookup> senderLookup(const Call& call) const;
    // After the job: keeps the in-memory tokens in step and answers 401 or 403 for a sender the
    // route does not serve; true when it serves it.
    bool admitSender(const SenderLookup& sender,
                     const std::optional<PairedDevice>& device,
                     HubResponder& responder);
    void noteSender(const QString& tokenHash, const std::optional<PairedDevice>& device);

    QCoro::Task<void> handleHealth(Call call);
    QCoro::Task<void> handlePair(Call call);
    QCoro::Task<void> handleCallerPair(Call call);
    QCoro::Task<void> handleCallerRing(Call call);
    QCoro::Task<void> handleCloudLink(Call call);
    static void readPush(Call& call);
    QCoro::Task<void> handlePush(Call call);
    QCoro::Task<void> handlePull(Call call);
    QCoro::Task<void> handleSyncSocket(Call call);
    QCoro::Task<void> handlePrint(Call call);
    QCoro::Task<void> handleLockAcquire(Call call);
    QCoro::Task<void> handleLockRelease(Call call);

    struct IssuedToken
    {
        QString token;
        QString hash;
    };
    // Whether a pairing code from `peer` is right; counts and logs a wrong one.
    bool acceptPairingCode(const QString& presented, const QString& peer);
    // After a right code: a new code stands, and the new device's token is made.
    IssuedToken grantPairing(const QString& peer);
    [[nodiscard]] std::optional<UpgradeRefusal> checkSocketUpgrade(const HubRequest& request) const;

    void takeWebSockets();
    QCoro::Task<void> admitSocket(QPointer<QWebSocket> socket);
    void registerSocket(QWebSocket* socket, const QString& deviceId);
    void dropSocket(QWebSocket* socket);
    void closeSockets(const QList<QWebSocket*>& sockets);
    void emitConnectedDevices();
    void outboxSeqRead(qint64 seq);
    void broadcastChanged(qint64 seq);

    AppDatabase& m_database;
    SyncWriteContext& m_writeContext;
    std::function<QString()> m_hubName;
    std::shared_ptr<PrintJobHandler> m_printHandler;
    std::shared_ptr<TicketLockTable> m_lockTable;
    std::shared_ptr<CallerRingHandler> m_callerRingHandler;
    std::shared_ptr<CloudRelayLink> m_cloudLink;
    std::shared_ptr<const Clock> m_clock;
    HubLimits m_limits;
    // Shared with the pushes in flight, which may outlive the server.
    std::shared_ptr<RemoteChangeApplier> m_applier;
    PairedDeviceStore m_store;
    ActiveDeviceTokens m_tokens;
    PairingCode m_pairingCode;
    PairingThrottle m_pairingThrottle;
    PairingRefusalLog m_pairingRefusals;
    HubRouter m_router;

    QPointer<HubHttpServer> m_http;
    QPointer<GuardedTcpServer> m_tcp;
    std::optional<quint16> m_port;
    bool m_starting = false;
    int m_generation = 0; // counts stops, so a start that a stop overtook gives up
    bool m_disposed = false;
    QPointer<LiveQuery> m_outboxWatch;
    std::optional<qint64> m_lastBroadcastSeq;

    QHash<QString, QList<QWebSocket*>> m_socketsByDevice;
    QHash<QWebSocket*, QString> m_deviceOfSocket;
};
