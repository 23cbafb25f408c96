// The real program as a main register and as a paired extra register, each a process of its own
// on 127.0.0.1: the device is killed in the middle of its push and started again, and in the end
// every row stands once on both sides and both database files are sound.
#include "ProgramHome.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/ProductsTable.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubPairing.h"
#include "sync/hub/HubServer.h"

#include <QRegularExpression>

namespace {

constexpr int offlineRows = 3000;
constexpr auto processDeadline = std::chrono::seconds(120);

class BranchProgramTest : public ::testing::Test
{
protected:
    // The environment of a main register that listens on the loopback only, on a free port.
    QProcessEnvironment hubEnvironment() const
    {
        QProcessEnvironment environment = m_hub.environment();
        environment.insert(QStringLiteral("BREVANO_HUB_LISTEN"), QStringLiteral("127.0.0.1:0"));
        return environment;
    }

    // The port of the hub's `n`th start, from its log.
    std::optional<quint16> hubPort(int n) const
    {
        static const QRegularExpression line(
            QStringLiteral(" Hub sunucusu çalışıyor: 127\\.0\\.0\\.1:(\\d+)\n"));
        QRegularExpressionMatchIterator matches = line.globalMatch(m_hub.log());
        std::optional<quint16> port;
        for (int i = 0; i < n; ++i) {
            if (!matches.hasNext())
                return std::nullopt;
            port = quint16(matches.next().captured(1).toUInt());
        }
        return port;
    }

    static qint64 count(AppDatabase& db, const QString& sql, SqlParams params = {})
    {
        return awaitTask(db.queryValue(sql, std::move(params))).toInteger();
    }
    static QStringList column(AppDatabase& db, const QString& sql)
    {
        QStringList values;
        for (const ResultRow& row : awaitTask(db.query(sql)))
            values.append(row.at(0).toText());
        return values;
    }
    static QString integrity(const QString& file)
    {
        AppDatabase db(file);
        const QString result = awaitTask(db.queryValue(QStringLiteral("PRAGMA integrity_check"))).toText();
        db.close();
        return result;
    }

    ProgramHome m_hub;
    ProgramHome m_device;
    const QString deviceId = newId();
};

} // namespace

TEST_F(BranchProgramTest, ADeviceKilledInTheMiddleOfItsPushLosesNothingAndDoublesNothing)
{
    // The main register's first start: it seeds its branch and starts its server.
    m_hub.writeSeedPins();
    {
        Preferences prefs(Preferences::filePathIn(m_hub.appData()));
        prefs.setBool(QStringLiteral("device.setupCompleted"), true);
    }
    QProcess hub;
    ProgramHome::start(hub, hubEnvironment());
    ASSERT_TRUE(waitUntil([&] { return hubPort(1).has_value(); }, processDeadline))
        << m_hub.log().toStdString();
    ProgramHome::stop(hub);

    // The device pairs through the hub's real pairing route, served from the hub's own files,
    // as its setup would; then it works offline for a while.
    const QString hubDatabase = m_hub.dataFile(QStringLiteral("brevano.sqlite"));
    const QString deviceDatabase = m_device.dataFile(QStringLiteral("brevano.sqlite"));
    ASSERT_TRUE(QDir().mkpath(m_device.appData()));
    {
        Preferences hubPrefs(Preferences::filePathIn(m_hub.appData()));
        AppDatabase database(hubDatabase);
        SyncWriteContext context(database,
                                 DeviceIdentity{*hubPrefs.stringValue(QStringLiteral("device.id")),
                                                *hubPrefs.stringValue(QStringLiteral("device.branchId"))},
                                 OutboxTarget::cloud);
        HubServer server(database, context);
        const quint16 port = awaitTask(server.startHttp(QHostAddress(QHostAddress::LocalHost), 0));

        Preferences prefs(Preferences::filePathIn(m_device.appData()));
        prefs.setString(QStringLiteral("device.id"), deviceId);
        prefs.setString(QStringLiteral("device.mode"), QStringLiteral("TERMINAL"));
        prefs.setBool(QStringLiteral("device.setupCompleted"), true);
        std::unique_ptr<FileTokenStore> tokens =
            FileTokenStore::load(FileTokenStore::filePathIn(m_device.appData()), prefs);
        AppDatabase deviceData(deviceDatabase);
        const HubConnection connection =
            awaitTask(pairWithHub(server.currentPairingCode(),
                                  PairingDevice{deviceData, deviceId, DeviceMode::terminal, prefs, *tokens},
                                  QStringLiteral("127.0.0.1"), port));
        server.dispose();
        database.close();

        SyncWriteContext deviceContext(deviceData, DeviceIdentity{deviceId, connection.branchId},
                                       OutboxTarget::hub);
        std::function<void(Connection&)> write = [&](Connection& c) {
            for (int i = 0; i < offlineRows; ++i) {
                ValueMap product{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                                 {QStringLiteral("name"), QStringLiteral("Çevrimdışı %1").arg(i)},
                                 {QStringLiteral("base_price"), 1000 + i}};
                deviceContext.recordUpsert(c, deviceData.products(), product);
            }
        };
        awaitTask(deviceData.transaction(std::move(write)));
        deviceData.close();
    }

    // Both programs run; the device is killed while its rows are on their way.
    ProgramHome::start(hub, hubEnvironment());
    ASSERT_TRUE(waitUntil([&] { return hubPort(2).has_value(); }, processDeadline))
        << m_hub.log().toStdString();
    Preferences(Preferences::filePathIn(m_device.appData())).setInt(QStringLiteral("hub.port"), *hubPort(2));
    QProcess device;
    ProgramHome::start(device, m_device.environment());
    AppDatabase watch(hubDatabase);
    const QString fromDevice = QStringLiteral("SELECT COUNT(*) FROM products WHERE origin_device_id = ?");
    ASSERT_TRUE(waitUntil([&] { return count(watch, fromDevice, {deviceId}) >= 200; }, processDeadline))
        << m_device.log().toStdString();
    device.kill();
    ASSERT_TRUE(device.waitForFinished(30000));
    const qint64 atKill = count(watch, fromDevice, {deviceId});
    EXPECT_LT(atKill, offlineRows) << "the push was over before the kill";

    ProgramHome::start(device, m_device.environment());
    ASSERT_TRUE(
        waitUntil([&] { return count(watch, fromDevice, {deviceId}) == offlineRows; }, processDeadline))
        << m_device.log().toStdString();
    AppDatabase deviceWatch(deviceDatabase);
    const qint64 hubProducts = count(watch, QStringLiteral("SELECT COUNT(*) FROM products"));
    const qint64 hubUsers = count(watch, QStringLiteral("SELECT COUNT(*) FROM users"));
    ASSERT_GT(hubUsers, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return count(deviceWatch,
                         QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'PENDING'")) == 0 &&
                   count(deviceWatch, QStringLiteral("SELECT COUNT(*) FROM products")) == hubProducts &&
                   count(deviceWatch, QStringLiteral("SELECT COUNT(*) FROM users")) == hubUsers;
        },
        processDeadline))
        << m_device.log().toStdString();
    ProgramHome::stop(device);
    ProgramHome::stop(hub);

    // Every row once on both sides: the same products, each change once in each outbox.
    const QString ids = QStringLiteral("SELECT id FROM products ORDER BY id");
    EXPECT_EQ(column(watch, ids), column(deviceWatch, ids));
    const QString repeatedChanges = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT change_id FROM outbox GROUP BY change_id HAVING COUNT(*) > 1)");
    EXPECT_EQ(count(watch, repeatedChanges), 0);
    EXPECT_EQ(count(deviceWatch, repeatedChanges), 0);
    EXPECT_EQ(count(deviceWatch, QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT'")),
              offlineRows);
    watch.close();
    deviceWatch.close();
    EXPECT_EQ(integrity(hubDatabase), QStringLiteral("ok"));
    EXPECT_EQ(integrity(deviceDatabase), QStringLiteral("ok"));
}
