// Starts the real program, as a user would on a new machine, with its own home folder.
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// An X display of the test's own (Xvfb), ended with the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (m_server.waitForStarted() && waitUntil([this] { return m_server.canReadLine(); }))
            m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    // ":N", or empty when Xvfb did not start.
    [[nodiscard]] const QString& name() const { return m_name; }

    // The names of the display's windows as xwininfo lists them.
    [[nodiscard]] QString windows() const
    {
        QProcess list;
        list.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), m_name});
        list.waitForFinished(10000);
        return QString::fromUtf8(list.readAllStandardOutput());
    }

    // The "Map State" xwininfo gives for the window named `name`; empty when there is none.
    [[nodiscard]] QString mapState(const QString& name) const
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-name"), name, QStringLiteral("-display"), m_name});
        info.waitForFinished(10000);
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QStringLiteral("Map State:")))
                return line.trimmed();
        }
        return {};
    }

private:
    QProcess m_server;
    QString m_name;
};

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

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A main register serves its devices once the login shows: here on loopback and a free
        // port, so parallel runs neither collide nor listen beyond this machine.
        environment.insert(QStringLiteral("BREVANO_HUB_LISTEN"), QStringLiteral("127.0.0.1:0"));
        // No desktop keyring here: the tokens go to the owner-only fallback file.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        environment.remove(QStringLiteral("DISPLAY"));
        return environment;
    }

    // Started as from a session whose umask lets everyone read new files.
    void start(QProcess& program, const QProcessEnvironment& environment)
    {
        program.setProcessEnvironment(environment);
        program.setChildProcessModifier([] { ::umask(022); });
        program.start(buildDir() + QStringLiteral("/brevano"), {});
        ASSERT_TRUE(program.waitForStarted());
    }
    void start(QProcess& program) { start(program, environment()); }

    int startLines() const
    {
        return int(read(logFile()).count(QStringLiteral(" INFO    Brevano 1.0.0 başlatıldı (linux)\n")));
    }

    // Asks the program to stop once and waits for it: a request made while it still starts is
    // held until the start-up has finished.
    static void stop(QProcess& program)
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    // Starts the program, waits for its `n`th start line, asks it to stop and waits for it.
    void runOnce(int n)
    {
        QProcess program;
        start(program);
        ASSERT_TRUE(waitUntil([&] { return startLines() == n; })) << read(logFile()).toStdString();
        stop(program);
    }

    // Waits until the program, still running, has stored its identity: its start-up is over.
    bool waitForIdentity(QProcess& program)
    {
        return waitUntil(
                   [&] {
                       return program.state() != QProcess::Running ||
                              read(QDir(appData()).filePath(QStringLiteral("preferences.ini")))
                                  .contains(QStringLiteral("device.branchId="));
                   },
                   std::chrono::seconds(60)) &&
               program.state() == QProcess::Running;
    }

    // Every file and folder below the data folder whose mode lets others in, with its mode.
    QStringList openToOthers() const
    {
        QStringList found;
        QDirIterator entries(appData(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        QStringList paths{appData()};
        while (entries.hasNext())
            paths.append(entries.next());
        for (const QString& path : paths) {
            struct stat info = {};
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 077) != 0)
                found.append(QStringLiteral("%1 %2").arg(path).arg(info.st_mode & 0777, 0, 8));
        }
        return found;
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
        EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), AppDatabase::schemaVersion);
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
        awaitTask(db.close());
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
    awaitTask(db.close());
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
    awaitTask(db.close());
}

TEST_F(BrevanoProgramTest, AStopRequestedWhileStartingEndsTheProgramOnceItHasStarted)
{
    writeSeedPins();
    QProcess program;
    start(program);
    // At once, while the first start still seeds: held, not lost, and nothing is cut short.
    ASSERT_TRUE(waitUntil([&] { return startLines() == 1; }));
    stop(program);
    AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM branches")), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM payment_methods")), 5);
    awaitTask(db.close());
}

TEST_F(BrevanoProgramTest, TwoCopiesOnOneFreshFolderRunAsOneAndKeepOneIdentity)
{
    writeSeedPins();
    QProcess first;
    QProcess second;
    start(first);
    start(second);
    // One of them gives way at once, saying why; the other starts the installation alone.
    ASSERT_TRUE(waitUntil(
        [&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; },
        std::chrono::seconds(60)));
    QProcess& refused = first.state() == QProcess::NotRunning ? first : second;
    QProcess& running = &refused == &first ? second : first;
    EXPECT_EQ(refused.exitCode(), 1);
    const QString reason = QString::fromUtf8(refused.readAllStandardError());
    EXPECT_TRUE(reason.contains(QStringLiteral("already running with the data folder")))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("process %1").arg(running.processId())))
        << reason.toStdString();
    ASSERT_TRUE(waitForIdentity(running)) << running.readAllStandardError().toStdString();

    // A third copy started later is refused the same way while the first still runs.
    QProcess third;
    start(third);
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 1);
    stop(running);
    // Each refused copy leaves one line, its refusal in its own terms, and no error.
    const QString log = read(logFile());
    EXPECT_EQ(log.count(QStringLiteral(" WARNING İkinci kopya başlatılmadı (süreç ")), 2)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Brevano is already running")), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("Yakalanmamış hata"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" başlatıldı (")), 1); // only the running copy's start

    const QString prefs = read(QDir(appData()).filePath(QStringLiteral("preferences.ini")));
    AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM branches")), 1);
    const QString deviceId = awaitTask(db.queryValue(QStringLiteral("SELECT id FROM devices"))).toText();
    EXPECT_TRUE(prefs.contains(QStringLiteral("device.id=") + deviceId)) << prefs.toStdString();
    EXPECT_EQ(
        count(db,
              QStringLiteral("SELECT COUNT(*) FROM branches WHERE origin_device_id <> '%1'").arg(deviceId)),
        0);
    EXPECT_TRUE(awaitTask(db.queryValue(QStringLiteral("SELECT last_hlc FROM hlc_state")))
                    .toText()
                    .endsWith(deviceId));
    awaitTask(db.close());
}

TEST_F(BrevanoProgramTest, AFirstStartUnderUmask022KeepsTheFolderAndEveryFileOwnerOnly)
{
    writeSeedPins();
    QProcess program;
    start(program);
    ASSERT_TRUE(waitForIdentity(program)) << program.readAllStandardError().toStdString();
    // While it runs: the database with its -wal and -shm, the lock, the log and the preferences.
    for (const char* name : {"brevano.sqlite", "brevano.sqlite-wal", "brevano.sqlite-shm", "preferences.ini"})
        EXPECT_TRUE(QFile::exists(QDir(appData()).filePath(QString::fromLatin1(name)))) << name;
    ASSERT_TRUE(QFile::exists(logFile()));
    EXPECT_EQ(openToOthers(), QStringList());
    struct stat folder = {};
    ASSERT_EQ(::stat(QFile::encodeName(appData()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    stop(program);
    EXPECT_EQ(openToOthers(), QStringList());
}

TEST_F(BrevanoProgramTest, SecretsThatOthersCanReadAreRepairedWithAWarning)
{
    writeSeedPins();
    runOnce(1);
    const QString tokens = QDir(appData()).filePath(QStringLiteral("tokens.json"));
    QFile file(tokens);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"cloud.token":"secret"})");
    file.close();
    const QString pins = QDir(appData()).filePath(QStringLiteral("seed-pins.json"));
    for (const QString& path :
         {tokens, pins, appData(), QDir(appData()).filePath(QStringLiteral("brevano.sqlite"))})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), path == appData() ? 0755 : 0644), 0);

    runOnce(2);
    EXPECT_EQ(openToOthers(), QStringList());
    const QString log = read(logFile());
    EXPECT_TRUE(log.contains(
        QStringLiteral(" WARNING Başka kullanıcılar okuyabiliyordu; yalnız sahibine açıldı: ") + tokens));
    EXPECT_TRUE(log.contains(
        QStringLiteral(" WARNING Başka kullanıcılar okuyabiliyordu; yalnız sahibine açıldı: ") + pins));
}

TEST_F(BrevanoProgramTest, UnreadablePreferencesAreSetAsideAndTheDeviceKeepsItsIdentity)
{
    writeSeedPins();
    runOnce(1);
    const QString prefsPath = QDir(appData()).filePath(QStringLiteral("preferences.ini"));
    const QString before = read(prefsPath);
    const QString deviceId = before.section(QStringLiteral("device.id="), 1).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(deviceId.isEmpty());

    QByteArray noise(300, Qt::Uninitialized);
    quint32 state = 12345; // the same bytes on every run
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    const QByteArray cases[] = {QByteArray(), QByteArray(64, '\0'), noise};
    int run = 1;
    for (const QByteArray& damage : cases) {
        SCOPED_TRACE(run);
        QFile prefs(prefsPath);
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prefs.write(damage);
        prefs.close();
        runOnce(++run);
        EXPECT_TRUE(read(prefsPath).contains(QStringLiteral("device.id=") + deviceId))
            << read(prefsPath).toStdString();
        const QStringList aside =
            QDir(appData()).entryList({QStringLiteral("preferences.ini.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), run - 1);
        AppDatabase db(QDir(appData()).filePath(QStringLiteral("brevano.sqlite")));
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM branches")), 1);
        EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT id FROM devices"))).toText(), deviceId);
        awaitTask(db.close());
    }
    EXPECT_EQ(read(logFile()).count(QStringLiteral(" WARNING Tercih dosyası okunamadı; kenara alındı")), 3);
}

TEST_F(BrevanoProgramTest, AFifoInPlaceOfTheSeedFileEndsTheStartInsteadOfHangingIt)
{
    ASSERT_TRUE(QDir().mkpath(appData()));
    const QString pins = QDir(appData()).filePath(QStringLiteral("seed-pins.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pins).constData(), 0600), 0);
    QProcess program;
    start(program);
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the start-up hung on the FIFO";
    }
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(pins + QStringLiteral(" is not a regular file"))) << errors.toStdString();
}

TEST_F(BrevanoProgramTest, WithoutASessionBusOnADisplayNoBusOrKeyringIsStarted)
{
    // A display without a session bus: the libraries below the keyring plug-in would launch a
    // bus of their own there (dbus-launch records it under ~/.dbus) and a keyring daemon on it.
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb is one of the test tools";
    writeSeedPins();
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    QProcess program;
    start(program, env);
    ASSERT_TRUE(waitForIdentity(program));
    stop(program);

    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral(".dbus"))));
    const QString log = read(logFile());
    EXPECT_EQ(log.count(QStringLiteral("güvenli deposu kullanılamıyor")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("no desktop session bus"))) << log.toStdString();
}

TEST_F(BrevanoProgramTest, ASecondCopyOnADisplaySaysSoInAMessageBoxAndEndsWhenAskedTo)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb is one of the test tools";
    writeSeedPins();
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForIdentity(first));

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    QProcess second;
    start(second, env);
    // The refusal is logged before the box opens. Waited for first: while the copy starts, a
    // window of its own may show briefly under the program's name before it finds the first copy.
    EXPECT_TRUE(waitUntil(
        [&] {
            return read(logFile()).contains(
                QStringLiteral(" WARNING İkinci kopya başlatılmadı (süreç %1)").arg(second.processId()));
        },
        std::chrono::seconds(30)))
        << read(logFile()).toStdString();
    // The box is the one top-level window of the program titled "Brevano": the refused copy never
    // titles its main window (the host's title is "brevano").
    EXPECT_TRUE(
        waitUntil([&] { return display.windows().contains(QStringLiteral("\"Brevano\": (\"brevano\"")); },
                  std::chrono::seconds(30)))
        << display.windows().toStdString();
    EXPECT_EQ(second.state(), QProcess::Running) << "it waits for the box to be read";
    // Alone: the copy's own main window, empty, is not on the screen under it.
    EXPECT_FALSE(display.mapState(QStringLiteral("brevano")).contains(QStringLiteral("IsViewable")));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("already running")));
    stop(first);
}

// The program as a newcomer meets it: the first start shows the first-run page, then the login
// with the seeded manager, and the manager's seed PIN opens the signed-in shell.
TEST_F(BrevanoProgramTest, ANewcomerReachesTheLoginAndTheSeedPinSignsIn)
{
    writeSeedPins();
    QProcess driver;
    driver.setProcessEnvironment(environment());
    driver.start(QStringLiteral(LOGIN_DRIVER_PATH),
                 {QStringLiteral(APP_LIBRARY_PATH), QStringLiteral("5860")});
    ASSERT_TRUE(driver.waitForFinished(120000));
    const QString steps = QString::fromUtf8(driver.readAllStandardOutput());
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    EXPECT_EQ(steps, QStringLiteral("SETUP_SHOWN\nLOGIN_SHOWN\nSIGNED_IN\n"));
    EXPECT_TRUE(read(logFile()).contains(QStringLiteral(" INFO    Brevano 1.0.0 başlatıldı (linux)")));
}
