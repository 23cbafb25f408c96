#pragma once

// What the device sync benchmarks share: a main register on 127.0.0.1 over a fresh database, and
// devices paired with it through "/pair", each with its own database and, when asked, its running
// sync engine on the real clock, timers and hub socket.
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

struct Device
{
    Device(const QString& path, Hub& hub)
        : deviceId(newId())
        , database(std::make_shared<AppDatabase>(path))
        , prefs(Preferences::filePathIn(path))
        , tokens(FileTokenStore::load(FileTokenStore::filePathIn(path), prefs))
    {
        PairingOptions options;
        options.deviceName = QStringLiteral("Kasa");
        connection =
            awaitTask(pairWithHub(hub.server.currentPairingCode(),
                                  PairingDevice{*database, deviceId, DeviceMode::terminal, prefs, *tokens},
                                  QStringLiteral("127.0.0.1"), hub.port, options));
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
