#pragma once

// What the device sync benchmarks share: a main register on 127.0.0.1 over a fresh database, and
// devices paired with it through "/pair", each with its own database and, when asked, its running
// sync engine on the real clock, timers and hub socket. The main register runs on the main thread
// beside the devices, or in a thread of its own (HubThread) as on a machine of its own.
#include "../support/OnItsOwnThread.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubClient.h"
#include "sync/client/HubPairing.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace branchbench {

inline QString folder(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

// The value below which `fraction` of the values lie.
inline qint64 percentile(std::vector<qint64> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

struct Hub
{
    explicit Hub(const QString& path)
        : database(path)
        , context(database, DeviceIdentity{newId(), newId()}, OutboxTarget::cloud)
        , server(database, context)
    {
        port = awaitTask(server.startHttp(QHostAddress(QHostAddress::LocalHost), 0));
    }
    AppDatabase database;
    SyncWriteContext context;
    HubServer server;
    quint16 port = 0;
};

// The main register in a thread of its own, as it runs on a machine of its own: it is made,
// served and dropped there, and `run` does work there, waiting for it.
class HubThread
{
public:
    explicit HubThread(const QString& path)
        : m_hub(path)
    {
    }

    template <typename Fn> void run(Fn work) { m_hub.run(std::move(work)); }
    // Set once the thread has started it and not changed after: read from any thread.
    [[nodiscard]] quint16 port() const { return m_hub.object().port; }
    [[nodiscard]] QString branchId() const { return m_hub.object().context.branchId(); }
    [[nodiscard]] QString pairingCode()
    {
        QString code;
        run([&] { code = m_hub.object().server.currentPairingCode(); });
        return code;
    }
    // Only inside `run`.
    [[nodiscard]] Hub& hub() { return m_hub.object(); }

private:
    OnItsOwnThread<Hub> m_hub;
};

struct Device
{
    Device(const QString& path, Hub& hub)
        : Device(path, hub.server.currentPairingCode(), hub.port)
    {
    }
    Device(const QString& path, HubThread& hub)
        : Device(path, hub.pairingCode(), hub.port())
    {
    }
    Device(const QString& path, const QString& pairingCode, quint16 port)
        : deviceId(newId())
        , database(std::make_shared<AppDatabase>(path))
        , prefs(Preferences::filePathIn(path))
        , tokens(FileTokenStore::load(FileTokenStore::filePathIn(path), prefs))
    {
        PairingOptions options;
        options.deviceName = QStringLiteral("Kasa");
        connection = awaitTask(
            pairWithHub(pairingCode, PairingDevice{*database, deviceId, DeviceMode::terminal, prefs, *tokens},
                        QStringLiteral("127.0.0.1"), port, options));
        context = std::make_shared<SyncWriteContext>(*database, DeviceIdentity{deviceId, connection.branchId},
                                                     OutboxTarget::hub);
    }
    ~Device()
    {
        if (engine)
            engine->dispose();
    }

    std::shared_ptr<HubClient> client() const
    {
        return std::make_shared<HubClient>(connection.host, connection.port, connection.token);
    }
    void startEngine()
    {
        SyncEngine::Parts parts;
        parts.database = database;
        parts.writeContext = context;
        parts.hubClient = client();
        parts.clock = SystemClock::shared();
        parts.scheduler = QtScheduler::shared();
        engine = SyncEngine::create(std::move(parts));
        engine->start();
    }

    QString deviceId;
    std::shared_ptr<AppDatabase> database;
    Preferences prefs;
    std::unique_ptr<FileTokenStore> tokens;
    HubConnection connection;
    std::shared_ptr<SyncWriteContext> context;
    std::shared_ptr<SyncEngine> engine;
};

} // namespace branchbench
