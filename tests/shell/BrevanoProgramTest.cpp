// Starts the real program, as a user would on a new machine, with its own home folder.
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BrevanoProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    QString appData() const { return m_home.filePath(QStringLiteral("data/Brevano/Brevano")); }
    QString logFile() const
    {
        return QDir(appData()).filePath(QStringLiteral("logs/brevano-%1.log")
                                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    }
    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // What the installer does: an owner-only file with the four seed PINs.
    void writeSeedPins()
    {
        ASSERT_TRUE(QDir().mkpath(appData()));
        QFile file(QDir(appData()).filePath(QStringLiteral("seed-pins.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    }

    void start(QProcess& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No desktop keyring here: the tokens go to the owner-only fallback file.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        program.setProcessEnvironment(environment);
        program.start(buildDir() + QStringLiteral("/brevano"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    // Starts the program, waits for its `n`th start line, asks it to stop and waits for it.
    void runOnce(int n)
    {
        QProcess program;
        start(program);
        ASSERT_TRUE(waitUntil([&] {
            return read(logFile()).count(QStringLiteral(" INFO    Brevano 1.0.0 başlatıldı (linux)\n")) == n;
        })) << read(logFile()).toStdString();
        // A request that arrives while start-up still runs is dropped (Qt quits only a running
        // loop), so it is repeated until the program's loop takes it.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (program.state() == QProcess::NotRunning)
                    return true;
                program.terminate();
                return program.waitForFinished(100);
            },
            std::chrono::seconds(60)));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    static qint64 count(AppDatabase& db, const QString& sql)
    {
        return awaitTask(db.queryValue(sql)).toInteger();
    }
};

} // namespace

TEST_F(BrevanoProgramTest, FirstStartLogsSeedsAndStoresTheIdentityAndASecondStartWritesNothing)
{
    writeSeedPins();
    runOnce(1);

    const QString prefs = read(QDir(appData()).filePath(QStringLiteral("preferences.ini")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("device.id=")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("device.branchId=")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("token"))) << prefs.toStdString();
    EXPECT_TRUE(read(logFile()).contains(
        QStringLiteral(" WARNING İşletim sisteminin güvenli deposu kullanılamıyor")));

    const QStringList tables = {QStringLiteral("branches"),         QStringLiteral("devices"),
                                QStringLiteral("languages"),        QStringLiteral("roles"),
                                QStringLiteral("role_permissions"), QStringLiteral("users"),
                                QStringLiteral("payment_methods"),  QStringLiteral("translations")};
    QMap<QString, qint64> firstCounts;
    qint64 outboxFirst = 0;
    QString branchId;
    {
        AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
        EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("PRAGMA journal_mode"))).toText(),
                  QStringLiteral("wal"));
        EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), 6);
        qint64 seeded = 0;
        for (const QString& table : tables) {
            firstCounts[table] = count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
            seeded += firstCounts[table];
        }
        EXPECT_EQ(firstCounts[QStringLiteral("branches")], 1);
        EXPECT_EQ(firstCounts[QStringLiteral("devices")], 1);
        EXPECT_EQ(firstCounts[QStringLiteral("languages")], 2);
        EXPECT_EQ(firstCounts[QStringLiteral("roles")], 3);
        EXPECT_GT(firstCounts[QStringLiteral("role_permissions")], 0);
        EXPECT_EQ(firstCounts[QStringLiteral("users")], 1); // the manager only: setup is not completed
        EXPECT_EQ(firstCounts[QStringLiteral("payment_methods")], 5);
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM products")), 0);

        outboxFirst = count(db, QStringLiteral("SELECT COUNT(*) FROM outbox"));
        EXPECT_EQ(outboxFirst, seeded);
        EXPECT_EQ(count(db, QStringLiteral(
                                "SELECT COUNT(*) FROM outbox WHERE status = 'PENDING' AND target = 'CLOUD'")),
                  seeded);
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(DISTINCT table_name || row_id) FROM outbox")),
                  seeded);
        branchId = awaitTask(db.queryValue(QStringLiteral("SELECT id FROM branches"))).toText();
        db.close();
    }
    EXPECT_TRUE(prefs.contains(QStringLiteral("device.branchId=") + branchId));

    runOnce(2);
    EXPECT_EQ(read(QDir(appData()).filePath(QStringLiteral("preferences.ini"))), prefs);
    AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM outbox")), outboxFirst);
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table), firstCounts[table]);
    }
    db.close();
}

TEST_F(BrevanoProgramTest, AMissingSeedFileEndsTheFirstStartVisiblyAndLeavesTheDatabaseEmpty)
{
    QProcess program;
    start(program);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("seed-pins.json"))) << errors.toStdString();
    EXPECT_TRUE(read(logFile()).contains(QStringLiteral(" ERROR   Yakalanmamış hata | ")));
    EXPECT_FALSE(read(QDir(appData()).filePath(QStringLiteral("preferences.ini")))
                     .contains(QStringLiteral("branchId")));

    AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM branches")), 0);
    db.close();
}
