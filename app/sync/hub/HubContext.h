#pragma once

// What the routes of the hub share, owned by HubServer: the database and the paired devices, the limits and
// the clock, the pairing code, and the services work is handed to. A route holds it by reference; a route's
// coroutine checks `HubCall::serverGone()` after each wait before it touches it again.
#include "core/time/Clock.h"
#include "sync/hub/ActiveDeviceTokens.h"
#include "sync/hub/HubAdmission.h"
#include "sync/hub/HubInfo.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/HubRoute.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CallerRingHandler;
class CloudRelayLink;
class PairingGate;
class HubResponder;
class PairedDeviceStore;
class PrintJobHandler;
class RemoteChangeApplier;
class SyncWriteContext;
class TicketLockTable;

class HubContext
{
public:
    struct Parts
    {
        QPointer<QObject> owner; // the server: gone, nothing of the context is touched again
        AppDatabase& database;
        SyncWriteContext& writeContext;
        const HubLimits& limits;
        std::shared_ptr<const Clock> clock;
        PairedDeviceStore& store;
        ActiveDeviceTokens& tokens;
        PairingGate& pairing;
        std::shared_ptr<RemoteChangeApplier> applier;
        std::shared_ptr<PrintJobHandler> printHandler;
        std::shared_ptr<TicketLockTable> lockTable;
        std::shared_ptr<CallerRingHandler> callerRingHandler; // none: "/caller/ring" is not supported
        std::shared_ptr<CloudRelayLink> cloudLink;            // none: no cloud connection
        std::function<HubInfo()> hubInfo;
        // A new highest outbox seq the route's own trip read: the devices hear of it at once.
        std::function<void(qint64)> outboxSeqRead;
    };

    explicit HubContext(Parts parts);

    AppDatabase& database;
    SyncWriteContext& writeContext;
    const HubLimits& limits;
    const std::shared_ptr<const Clock> clock;
    PairedDeviceStore& store;
    ActiveDeviceTokens& tokens;
    PairingGate& pairing;
    const std::shared_ptr<RemoteChangeApplier> applier;
    const std::shared_ptr<PrintJobHandler> printHandler;
    const std::shared_ptr<TicketLockTable> lockTable;
    const std::shared_ptr<CallerRingHandler> callerRingHandler;
    const std::shared_ptr<CloudRelayLink> cloudLink;

    // Null once the server that owns the context is gone.
    [[nodiscard]] const QPointer<QObject>& owner() const { return m_owner; }
    [[nodiscard]] HubInfo hubInfo() const { return m_hubInfo(); }
    void outboxSeqRead(qint64 seq) const { m_outboxSeqRead(seq); }

    // The sender of `request` to look up; none, with 401 answered, when it carries no token.
    [[nodiscard]] std::optional<SenderLookup> senderOrRefuse(const HubRequest& request,
                                                             HubResponder& responder) const;
    // After the lookup: keeps the in-memory tokens in step with the table, and answers 401 or 403 when a
    // route of `access` does not serve the sender; true when it does.
    bool admit(const SenderLookup& sender,
               const std::optional<PairedDevice>& device,
               RouteAccess access,
               HubResponder& responder);
    // The active device holding the token, looked up in a trip of its own (noted as above); none without a
    // token, and then without asking the database.
    QCoro::Task<std::optional<PairedDevice>> authenticate(std::optional<QString> token,
                                                          std::optional<QString> address);
    // A token the hub knows of now, without asking the database: for decisions taken before a body is read or
    // a socket upgraded.
    [[nodiscard]] std::optional<ActiveDeviceTokens::Device> knownSender(
        const std::optional<QString>& token) const;
    // The in-memory view after the table's answer on `tokenHash`.
    void noteSender(const QString& tokenHash, const std::optional<PairedDevice>& device);

private:
    QPointer<QObject> m_owner;
    std::function<HubInfo()> m_hubInfo;
    std::function<void(qint64)> m_outboxSeqRead;
};
