#pragma once

// The main register's server for the other devices of its branch: one HTTP server with the "/sync/ws"
// WebSocket on the same port. Devices pair with a code, then authenticate every request with their token;
// they push and pull changes, forward print jobs, take ticket-edit locks, report incoming calls and fetch
// cloud-relay credentials. Every new highest outbox seq reaches every open socket as
// {"type":"changed","seq":N}.
//
// Each route is a class of its own (`routes/`, see HubEndpoint); the server admits the sender of every
// request once (HubContext::admit: 401 or 403) before its route runs, and maps the route's failures. Answers
// are compact JSON; refusals are {"error": CODE}. Each connection is guarded before the HTTP server reads it
// (see ConnectionGuard), so no peer can make the hub buffer a body larger than its route takes or hold a
// connection by sending slowly. Everything runs on the event loop of the thread that owns the server; SQL
// runs on the database worker.
#include "core/time/Clock.h"
#include "data/tables/PairedDevicesTable.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"
#include "sync/hub/ActiveDeviceTokens.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubEndpoint.h"
#include "sync/hub/HubInfo.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/HubRouter.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/PairingGate.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class CallerRingHandler;
class CloudRelayLink;
class DeviceSockets;
class GuardedTcpServer;
class HubHttpServer;
class LiveQuery;
class PrintJobHandler;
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

    // Reads the active devices, binds and starts serving and watching the outbox; the bound port. Started
    // already: the port, without binding again. A bind failure throws StateError.
    QCoro::Task<quint16> startHttp(QHostAddress address = QHostAddress(QHostAddress::AnyIPv4),
                                   quint16 port = defaultPort);
    // Stops listening, drops every connection and closes every device socket. The pairing code and the locks
    // stay, so a later start serves with the same state.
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
    // Revokes the device's token, closes its sockets and asks the relay to forget it (a failure of the relay
    // is logged and ignored).
    QCoro::Task<void> unpairDevice(QString deviceId);

    // The devices with an open "/sync/ws" socket.
    [[nodiscard]] QSet<QString> connectedDeviceIds() const;

    // A push that reached the hub through the cloud relay: applied as over HTTP when the sender is an active
    // paired terminal or waiter device and the push names it; otherwise every change is rejected with
    // "UNAUTHORIZED".
    QCoro::Task<PushResponse> applyRelayedPush(PushRequest push, QString senderDeviceId);
    QCoro::Task<std::optional<PairedDevice>> findActivePairedDevice(QString deviceId);
    // The active device holding the token (noting when and from where it was seen), or none.
    QCoro::Task<std::optional<PairedDevice>> authenticateDevice(std::optional<QString> token,
                                                                std::optional<QString> address);

    [[nodiscard]] const std::shared_ptr<TicketLockTable>& lockTable() const { return m_lockTable; }

signals:
    // The whole set of devices with an open socket, after each change of it.
    void connectedDevicesChanged(const QSet<QString>& deviceIds);
    // A new pairing code stands (renewed, replaced by "New Code" or used up by a pairing); the panel shows
    // it.
    void pairingCodeChanged(const QString& code);
    // A start has bound or failed; a second start waits for it.
    void startFinished();

private:
    HubRouter buildRouter();
    void takeWebSockets();

    AppDatabase& m_database;
    SyncWriteContext& m_writeContext;
    std::function<QString()> m_hubName;
    std::shared_ptr<TicketLockTable> m_lockTable;
    std::shared_ptr<CloudRelayLink> m_cloudLink;
    std::shared_ptr<const Clock> m_clock;
    HubLimits m_limits;
    // Shared with the pushes in flight, which may outlive the server.
    std::shared_ptr<RemoteChangeApplier> m_applier;
    PairedDeviceStore m_store;
    ActiveDeviceTokens m_tokens;
    PairingGate m_pairing;
    HubContext m_context;
    DeviceSockets* m_sockets;
    std::vector<std::unique_ptr<HubEndpoint>> m_routes;
    HubRouter m_router;

    QPointer<HubHttpServer> m_http;
    QPointer<GuardedTcpServer> m_tcp;
    std::optional<quint16> m_port;
    bool m_starting = false;
    int m_generation = 0; // counts stops, so a start that a stop overtook gives up
    QPointer<LiveQuery> m_outboxWatch;
};
