#pragma once

// A branch on 127.0.0.1: the main register's hub server over its own database file, and devices
// that pair with it through the real "/pair" route, each with its own database file, write
// context, preferences, token file and sync engine. Every engine's timers run on one hand-driven
// clock and scheduler; each site stamps its writes with a clock of its own that a test may set
// off from it.
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "data/AppDatabase.h"
#include "data/ResultRow.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "sync/HubException.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubClient.h"
#include "sync/client/HubPairing.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// The shared clock, set off by a number of milliseconds: a device whose clock is wrong.
class OffsetClock final : public Clock
{
public:
    explicit OffsetClock(std::shared_ptr<const Clock> base)
        : m_base(std::move(base))
    {
    }
    [[nodiscard]] qint64 nowMs() const override { return m_base->nowMs() + m_offsetMs.load(); }
    void setOffset(qint64 offsetMs) { m_offsetMs.store(offsetMs); }

private:
    std::shared_ptr<const Clock> m_base;
    std::atomic<qint64> m_offsetMs = 0;
};

struct BranchSite
{
    BranchSite(const QString& folder, QString id, QString branch, bool hub, std::shared_ptr<const Clock> base)
        : deviceId(std::move(id))
        , clock(std::make_shared<OffsetClock>(std::move(base)))
        , database(std::make_shared<AppDatabase>(folder))
        , prefs(std::make_shared<Preferences>(Preferences::filePathIn(folder)))
        , tokens(FileTokenStore::load(FileTokenStore::filePathIn(folder), *prefs))
    {
        setBranch(std::move(branch), hub);
    }
    ~BranchSite()
    {
        if (engine)
            engine->dispose();
    }

    // A new write context for the branch (a pairing changes it).
    void setBranch(QString branch, bool hub = false)
    {
        context = std::make_shared<SyncWriteContext>(*database, DeviceIdentity{deviceId, std::move(branch)},
                                                     hub ? OutboxTarget::cloud : OutboxTarget::hub, clock);
    }

    QString writeProduct(const QString& name, std::optional<QString> id = std::nullopt)
    {
        ValueMap values{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("base_price"), 1000}};
        return awaitTask(context->recordUpsert(database->products(), values, std::move(id)));
    }
    QString productName(const QString& id)
    {
        return value(QStringLiteral("SELECT name FROM products WHERE id = ?"), {id}).toText();
    }
    SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(database->queryValue(sql, std::move(params)));
    }
    qint64 count(const QString& sql, SqlParams params = {})
    {
        return value(sql, std::move(params)).toInteger();
    }
    QList<ResultRow> rows(const QString& sql, SqlParams params = {})
    {
        return awaitTask(database->query(sql, std::move(params)));
    }

    QString deviceId;
    std::shared_ptr<OffsetClock> clock;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncWriteContext> context;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<FileTokenStore> tokens;
    std::optional<HubConnection> connection;
    std::shared_ptr<SyncEngine> engine;
};

class BranchFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_hubSite = site(QStringLiteral("hub"), hubId, true);
        startHub();
    }
    void TearDown() override
    {
        m_devices.clear();
        m_hub.reset();
    }

    std::unique_ptr<BranchSite> site(const QString& name, const QString& id, bool hub)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        return std::make_unique<BranchSite>(folder, id, branchId, hub, m_clock);
    }

    // The hub server on 127.0.0.1: a free port the first time, the same port after a stop.
    void startHub(HubServer::Services services = {})
    {
        if (!m_hub) {
            services.clock = m_hubSite->clock;
            services.limits.pairingFirstDelayMs = 0;
            m_hub =
                std::make_unique<HubServer>(*m_hubSite->database, *m_hubSite->context, std::move(services));
        }
        m_port = awaitTask(m_hub->startHttp(QHostAddress(QHostAddress::LocalHost), m_port));
    }

    // A device paired through the hub's real pairing route, with its engine made but not started.
    // With `hubSocket`, the engine opens the hub's socket after each successful local pass, and
    // the hub's messages start passes of their own; without, only the test starts passes.
    BranchSite& pairDevice(const QString& name,
                           const QString& id,
                           DeviceMode mode = DeviceMode::terminal,
                           bool hubSocket = false)
    {
        std::unique_ptr<BranchSite> device = site(name, id, false);
        PairingOptions options;
        options.deviceName = name;
        options.scheduler = m_scheduler;
        device->connection =
            awaitTask(pairWithHub(m_hub->currentPairingCode(),
                                  PairingDevice{*device->database, id, mode, *device->prefs, *device->tokens},
                                  QStringLiteral("127.0.0.1"), m_port, options));
        device->setBranch(device->connection->branchId);
        device->engine = makeEngine(*device, nullptr, {}, hubSocket);
        m_devices.push_back(std::move(device));
        return *m_devices.back();
    }

    std::shared_ptr<SyncEngine> makeEngine(BranchSite& device,
                                           std::shared_ptr<CloudRoute> cloudRoute = nullptr,
                                           std::function<ConnectionMode()> mode = {},
                                           bool hubSocket = false)
    {
        SyncEngine::Parts parts;
        parts.database = device.database;
        parts.writeContext = device.context;
        parts.hubClient =
            std::make_shared<HubClient>(device.connection->host, device.connection->port,
                                        device.connection->token, HubClient::defaultTimeoutMs, m_scheduler);
        parts.cloudRoute = std::move(cloudRoute);
        parts.readConnectionMode = std::move(mode);
        parts.clock = m_clock;
        parts.scheduler = m_scheduler;
        if (!hubSocket)
            parts.connectSocket = [](const QUrl&, const HubClient::Headers&, QObject*) -> HubSocket* {
                return nullptr;
            };
        return SyncEngine::create(std::move(parts));
    }

    // One pass, once no other runs.
    static bool sync(BranchSite& device)
    {
        EXPECT_TRUE(settled(device));
        return awaitTask(device.engine->syncNow());
    }
    // Waits until no pass of the engine runs.
    static bool settled(BranchSite& device)
    {
        return waitUntil([&] { return !device.engine->isBusy(); });
    }

    const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    const QString hubId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000a1");
    const QString deviceAId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000d1");
    const QString deviceBId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000d2");

    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    std::unique_ptr<BranchSite> m_hubSite;
    std::unique_ptr<HubServer> m_hub;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<BranchSite>> m_devices;
};
