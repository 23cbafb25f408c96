#pragma once

// The main register's network services as one switch: while on, the hub server listens for the
// branch's devices and the discovery responder answers their searches; switched off (the device
// stopped being the main register, or its scope ended), both are stopped and the server is
// dropped, so their ports are free at once. Each switch-on builds a new server: the pairing code
// and the ticket locks start empty.
#include "sync/discovery/DiscoveryProtocol.h"
#include "sync/hub/HubServer.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DiscoveryResponder;
class LiveQuery;
class SyncWriteContext;

// What the screens show of the hub: whether both services are up, the bound port, why a start
// failed, and this machine's addresses. It changes once per start and is kept after a stop.
struct HubRuntimeState
{
    bool running = false;
    std::optional<quint16> port;
    std::optional<QString> error;
    QStringList addresses;

    bool operator==(const HubRuntimeState&) const = default;
};

// Where the hub listens and where a device about to pair looks for it: in the program every
// IPv4 interface on 8787 (HTTP) and 8788 (discovery), searched by broadcast; tests use the
// loopback address on free ports.
struct HubEndpoints
{
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 httpPort = HubServer::defaultPort;
    quint16 discoveryPort = ::discoveryPort;
    QHostAddress searchTarget = QHostAddress(QHostAddress::Broadcast);
    quint16 searchPort = ::discoveryPort;
    int searchWaitMs = discoveryWaitMs;
};

// This machine's IPv4 addresses in the order the system lists its interfaces and their
// addresses, without loopback and link-local ones; empty when they cannot be listed.
[[nodiscard]] QStringList localIpv4Addresses();

// The download page a new device opens from the pairing QR code: `site` without one trailing
// "/", the path "/indir" and the query host, port and code, in that order, URL-encoded.
[[nodiscard]] QString hubDownloadLink(const QString& site,
                                      const QString& code,
                                      const QString& host,
                                      int port);

class HubRuntime : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* defaultHubName = "Brevano Hub";

    // The database and the write context must outlive the runtime. `services.hubName` is
    // replaced by the name of the branch (see hubName()).
    HubRuntime(AppDatabase& database,
               SyncWriteContext& writeContext,
               HubServer::Services services = {},
               HubEndpoints endpoints = {},
               QObject* parent = nullptr);
    ~HubRuntime() override;

    // Builds and starts the services (not waiting for them) when they do not run; nothing when
    // they do.
    void start();
    // Stops and drops the services; their ports are free when this returns.
    void stop();
    [[nodiscard]] bool isActive() const { return m_server != nullptr; }

    // The running server; null while off.
    [[nodiscard]] HubServer* server() const { return m_server.get(); }
    [[nodiscard]] const HubRuntimeState& state() const { return m_state; }
    // The name of the first live branch, kept while none can be read; "Brevano Hub" before one
    // has been read. A rename reaches the next HubInfo without a restart.
    [[nodiscard]] const QString& hubName() const { return m_hubName; }
    // Where the machine's addresses come from (localIpv4Addresses in the program).
    void setAddressLister(std::function<QStringList()> lister) { m_listAddresses = std::move(lister); }
    // The discovery responder's port while it listens.
    [[nodiscard]] std::optional<quint16> discoveryPort() const;

signals:
    // A server was built or dropped.
    void serverChanged();
    // A start finished, running or failed.
    void stateChanged(const HubRuntimeState& state);

private:
    QCoro::Task<void> startHub(int generation);
    void followBranchName();

    AppDatabase& m_database;
    SyncWriteContext& m_writeContext;
    HubServer::Services m_services;
    HubEndpoints m_endpoints;
    QString m_hubName = QString::fromLatin1(defaultHubName);
    std::unique_ptr<HubServer> m_server;
    std::unique_ptr<DiscoveryResponder> m_responder;
    QPointer<LiveQuery> m_branchWatch;
    std::function<QStringList()> m_listAddresses = localIpv4Addresses;
    HubRuntimeState m_state;
    int m_generation = 0; // counts stops, so a start that a stop overtook changes nothing
};
