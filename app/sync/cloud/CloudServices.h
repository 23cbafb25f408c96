#pragma once

#include "core/DeviceIdentity.h"
#include "core/enums/DeviceMode.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CallerRingHandler;
class CloudSyncService;
class HubServer;
class PrintJobHandler;
class Preferences;
class RealtimeChannel;
class RelayInbox;
class SyncWriteContext;
class TokenStore;

// What the main register's cloud services are built from.
struct CloudServicesContext
{
    AppDatabase* database = nullptr;
    SyncWriteContext* writer = nullptr;
    DeviceIdentity identity;
    std::optional<DeviceMode> mode;
    Preferences* prefs = nullptr;
    TokenStore* tokens = nullptr;
    // The hub server; null when it does not run (then there is no relay mailbox reader).
    HubServer* hub = nullptr;
    // Where relayed print jobs go; none: they wait in `print_jobs`, as the hub server's do.
    std::shared_ptr<PrintJobHandler> printHandler;
    std::shared_ptr<CallerRingHandler> callerRingHandler; // none: relayed calls are ignored
    // The online-order service's refresh, for the realtime "online-order" event; may be empty.
    std::function<void()> refreshOnlineOrders;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<Scheduler> scheduler;
};

// The one place that brings the main register's cloud-facing services up, in a fixed order:
// cloud sync, the relay mailbox reader, the realtime channel (the online-order service, which
// comes second, is started by its own subsystem). They exist only in hub mode with the cloud
// configured (a "cloud.url" and a "cloud.token"); the reader also needs the hub server. Each
// service builds its own client, and their first cloud calls run side by side. When the cloud
// refuses the main register's token, the token is dropped and every service ends.
//
// Widget-free: the signed-in shell makes one, starts it, and drops it (or stops it) when it
// goes or the device mode, the cloud settings, the database or the identity change.
class CloudServices : public QObject
{
    Q_OBJECT
public:
    explicit CloudServices(CloudServicesContext context, QObject* parent = nullptr);
    ~CloudServices() override;

    // Does nothing when already started or when the cloud services cannot exist here.
    void start();
    // Ends all of them (also the passes' further work).
    void stop();

    // Null while the service does not run.
    [[nodiscard]] CloudSyncService* cloudSync() const;
    [[nodiscard]] RelayInbox* relayInbox() const;
    [[nodiscard]] RealtimeChannel* realtime() const;

    // The main register's answer to a realtime event: "changed" from another device starts a
    // cloud sync pass, "relay" reads the mailbox, "online-order" refreshes the online orders.
    void onRealtimeEvent(const QString& event, const QJsonObject& data);

signals:
    // The cloud refused the main register's token; it has been dropped and the services ended.
    void credentialsDropped();

private:
    void dropCredentials();

    CloudServicesContext m_context;
    QPointer<CloudSyncService> m_cloudSync;
    QPointer<RelayInbox> m_relayInbox;
    QPointer<RealtimeChannel> m_realtime;
};
