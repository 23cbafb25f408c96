// The identity bootstrap on databases and preferences that lost something: a lost database file,
// lost preferences, a database whose rows were deleted behind the program's back, and a new
// file whose seed PINs were hashed while it was made.
#include "shell/DeviceIdentityBootstrap.h"

#include "backoffice/PinHasher.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/DbError.h"
#include "shell/setup/SeedPins.h"
#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the bootstrap against real files in a temporary folder. A test damages the database or
// swaps the preferences between two runs, then looks at the returned identity, the log and the
// rows.
class DeviceIdentityBootstrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bootstrap reports through the application-wide logger, so it is installed before any
        // run and log() can read the lines back.
        setAppLogger(m_logger);
        QFile pins(QDir(m_dir.path()).filePath(QStringLiteral("seed-pins.json")));
        ASSERT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    }
    // Clears the global logger before the fixture's members are destroyed, so that it does not
    // outlive the test.
    void TearDown() override { setAppLogger(nullptr); }

    QString databaseFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("brevano.sqlite")); }

    // Acts as one start of the program: it opens the database, loads the tokens, bootstraps and
    // closes again. The close is awaited because the tests delete or replace the files straight
    // afterwards.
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
    // Holds the branch that the next warning must name. The first case loses the original branch,
    // the second the one that the first case seeded.
    QString lost = first.branchId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SQLite keeps recent changes in the -wal file, so the side files have to go along with
        // the database for it to count as lost.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile() + QString::fromLatin1(suffix));
        // Opening for writing leaves a file of zero bytes, which SQLite accepts as an empty
        // database.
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
    // Only the preferences are new; bootstrap() still uses the database and tokens in m_dir, so
    // the identity can be recovered from there.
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
    // Each case starts from this copy, so the damage of one does not carry over to the next.
    const QString pristine = databaseFile() + QStringLiteral(".pristine");
    {
        AppDatabase db(databaseFile());
        // VACUUM INTO writes one complete file, including whatever still sits in the -wal file,
        // which a plain copy of the database file could miss.
        awaitTask(db.execute(QStringLiteral("VACUUM INTO ?"), {pristine}));
        awaitTask(db.close());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::copy does not overwrite an existing file, and an old -wal file must not be paired
        // with the restored copy.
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
            // Reached only when bootstrap() returns normally; a DbError jumps past it to the
            // checks on the message.
            ADD_FAILURE() << "a damaged database must be refused";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.message().contains(databaseFile())) << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.reason))) << error.what();
        }
        AppDatabase db(databaseFile());
        // The languages were not part of the damage, so finding both rows shows that the refusal
        // did not clear the database.
        EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM languages"))).toInteger(), 2);
        awaitTask(db.close());
    }
}

// A new file's seed PINs are hashed while the file is made; the seeding takes those PINs and,
// when they were hashed for the parts it seeds, those hashes; otherwise it hashes them afresh.
TEST_F(DeviceIdentityBootstrapTest, ANewFilesSeedingUsesThePinsHashedWhileTheFileWasMade)
{
    m_prefs.setBool(QStringLiteral("device.setupCompleted"), true);
    const QString pinFile = SeedPins::filePath(m_dir.path());
    const QString setAside = pinFile + QStringLiteral(".aside");
    const char* filePins[] = {"5860", "9517", "7485", "4629"};
    const char* otherPins[] = {"1111", "2222", "3333", "4444"};
    const SeedPins other(QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
                         QStringLiteral("4444"));
    // In the first case the early hashes cover the demo part, so 1111 to 4444 must verify against
    // the stored rows. In the second they lack it, so the seeding hashes the early PINs itself and
    // 5860, 9517, 7485 and 4629 must verify.
    const struct
    {
        const char* what;
        bool demo;
        const char** stored;
    } cases[] = {{"hashed for the parts it seeds: those hashes are stored", true, otherPins},
                 {"hashed for the base part only: the PINs are hashed afresh", false, filePins}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile() + QString::fromLatin1(suffix));
        AppDatabase db(databaseFile());
        // Has to run before the bootstrap: the AppDatabase object alone does not count as an
        // existing file, but the seeded database does.
        std::optional<EarlySeedPinHashing> early = hashSeedPinsForNewFile(db, m_prefs, m_dir.path());
        ASSERT_TRUE(early.has_value());
        EXPECT_TRUE(early->demo);
        // Hashes of other PINs show whether the seeding took the early hashes or hashed again.
        early->demo = c.demo;
        early->hashes = hashSeedPins(PinHasher(), other, true, c.demo);
        // Nor does it read the file again: the PINs taken early are the ones it hashes.
        ASSERT_TRUE(QFile::rename(pinFile, setAside));
        auto tokens = FileTokenStore::load(FileTokenStore::filePathIn(m_dir.path()), m_prefs);
        awaitTask(bootstrapDeviceIdentity(db, m_prefs, *tokens, m_dir.path(), std::move(early)));
        // Put back for the next case, whose early hashing reads the PINs from this file again.
        ASSERT_TRUE(QFile::rename(setAside, pinFile));

        const auto staff =
            awaitTask(db.query(QStringLiteral("SELECT pin_hash FROM users ORDER BY sort_order")));
        // Stops the test on a wrong count, since the loop below indexes four rows. Their sort
        // order matches the order of the PIN arrays.
        ASSERT_EQ(staff.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(verifyPin(QLatin1String(c.stored[i]), staff[i].at(0).toText())) << i;

        // Once the file exists nothing is hashed ahead.
        EXPECT_FALSE(hashSeedPinsForNewFile(db, m_prefs, m_dir.path()).has_value());
        awaitTask(db.close());
    }
    // Nor without readable seed PINs: the seeding reports that when it needs them.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(databaseFile() + QString::fromLatin1(suffix));
    // The database is gone as well, so an empty result here comes from the missing PIN file and
    // not from an existing database.
    ASSERT_TRUE(QFile::rename(pinFile, setAside));
    AppDatabase db(databaseFile());
    EXPECT_FALSE(hashSeedPinsForNewFile(db, m_prefs, m_dir.path()).has_value());
    awaitTask(db.close());
}
