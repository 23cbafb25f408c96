// The identity bootstrap on databases and preferences that lost something: a lost database file,
// lost preferences, and a database whose rows were deleted behind the program's back.
#include "shell/DeviceIdentityBootstrap.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/DbError.h"
#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DeviceIdentityBootstrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppLogger(m_logger);
        QFile pins(QDir(m_dir.path()).filePath(QStringLiteral("seed-pins.json")));
        ASSERT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    }
    void TearDown() override { setAppLogger(nullptr); }

    QString databaseFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("brevano.sqlite")); }

    DeviceIdentity bootstrap(Preferences& prefs)
    {
        AppDatabase db(databaseFile());
        auto tokens = FileTokenStore::load(FileTokenStore::filePathIn(m_dir.path()), prefs);
        const DeviceIdentity identity = awaitTask(bootstrapDeviceIdentity(db, prefs, *tokens, m_dir.path()));
        awaitTask(db.close());
        return identity;
    }

    QString log() { return awaitTask(m_logger->readRecentLogLines()).join(QLatin1Char('\n')); }

    QTemporaryDir m_dir;
    QTemporaryDir m_logs;
    std::shared_ptr<AppLogger> m_logger = std::make_shared<AppLogger>(m_logs.path());
    Preferences m_prefs{Preferences::filePathIn(m_dir.path())};
};

} // namespace

TEST_F(DeviceIdentityBootstrapTest, ALostDatabaseIsSeededAgainWithAWarningAndTheDeviceKeepsItsId)
{
    const DeviceIdentity first = bootstrap(m_prefs);
    const struct
    {
        const char* what;
        bool zeroLength;
    } cases[] = {{"deleted", false}, {"zero bytes long", true}};
    QString lost = first.branchId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile() + QString::fromLatin1(suffix));
        if (c.zeroLength) {
            QFile empty(databaseFile());
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        const DeviceIdentity again = bootstrap(m_prefs);
        EXPECT_EQ(again.deviceId, first.deviceId);
        EXPECT_NE(again.branchId, lost);
        EXPECT_TRUE(log().contains(
            QStringLiteral(" WARNING Veritabanı boş; %1 şubesinin verileri kayboldu, yeni şube kuruluyor")
                .arg(lost)))
            << log().toStdString();
        lost = again.branchId;
    }
}

TEST_F(DeviceIdentityBootstrapTest, LostPreferencesTakeTheDeviceIdFromTheDatabasesClock)
{
    const DeviceIdentity first = bootstrap(m_prefs);
    QTemporaryDir other;
    Preferences fresh(Preferences::filePathIn(other.path()));
    const DeviceIdentity again = bootstrap(fresh);
    EXPECT_EQ(again, first);
    EXPECT_EQ(fresh.stringValue(QStringLiteral("device.id")), first.deviceId);
    EXPECT_EQ(fresh.stringValue(QStringLiteral("device.branchId")), first.branchId);
    EXPECT_TRUE(log().contains(QStringLiteral("veritabanının saatinden geri alındı: ") + first.deviceId));
}

TEST_F(DeviceIdentityBootstrapTest, ADatabaseThatLostItsBranchOrSeedRowsIsRefusedUntouched)
{
    bootstrap(m_prefs);
    const struct
    {
        const char* what;
        const char* damage;
        const char* reason;
    } cases[] = {
        {"users deleted", "DELETE FROM users", "no rows in users"},
        {"roles deleted", "DELETE FROM role_permissions; DELETE FROM roles",
         "no rows in roles, role_permissions"},
        {"branch deleted", "DELETE FROM branches", "holds data but no live branch"},
    };
    const QString pristine = databaseFile() + QStringLiteral(".pristine");
    {
        AppDatabase db(databaseFile());
        awaitTask(db.execute(QStringLiteral("VACUUM INTO ?"), {pristine}));
        awaitTask(db.close());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile() + QString::fromLatin1(suffix));
        ASSERT_TRUE(QFile::copy(pristine, databaseFile()));
        {
            AppDatabase db(databaseFile());
            awaitTask(db.run(
                [&](Connection& connection) { connection.executeScript(QString::fromLatin1(c.damage)); }));
            awaitTask(db.close());
        }
        try {
            bootstrap(m_prefs);
            ADD_FAILURE() << "a damaged database must be refused";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.message().contains(databaseFile())) << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.reason))) << error.what();
        }
        AppDatabase db(databaseFile());
        EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM languages"))).toInteger(), 2);
        awaitTask(db.close());
    }
}
