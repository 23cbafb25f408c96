#include "shell/NetworkServices.h"

#include "core/config/FileTokenStore.h"
#include "data/AppDatabase.h"
#include "data/DbError.h"
#include "data/tables/ProductsTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrinterListener.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/NetworkServicesParts.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "support/ManualScheduler.h"
#include "support/SeededScope.h"
#include "sync/HubException.h"
#include "sync/SyncWriteContext.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/device/SyncStatusTexts.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubRuntime.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

#include <sqlite3.h>

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// Waits for the runtime's start to end; its state.
HubRuntimeState awaitStart(HubRuntime& runtime)
{
    QSignalSpy spy(&runtime, &HubRuntime::stateChanged);
    EXPECT_TRUE(spy.wait(10000));
    return runtime.state();
}

// A loopback port where nothing listens: a main register that is gone.
quint16 deadPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(loopback, 0));
    return server.serverPort();
}

QString writeProduct(SyncWriteContext& context, const QString& name)
{
    ValueMap values{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("base_price"), 1000}};
    return awaitTask(context.recordUpsert(context.database().products(), values));
}

// The branch's main register, started by the test on 127.0.0.1: its server can stop and start
// again on the same port.
class MainRegister
{
public:
    MainRegister()
    {
        HubServer::Services services;
        services.limits.pairingFirstDelayMs = 0;
        services.printHandler = m_scope.container().shared(printJobHandlerProvider);
        m_server = std::make_unique<HubServer>(m_scope.database(), context(), std::move(services));
        start();
    }
    ~MainRegister() { m_server->dispose(); }

    void start() { m_port = awaitTask(m_server->startHttp(loopback, m_port)); }
    void stop() { m_server->stop(); }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString code() { return m_server->currentPairingCode(); }
    [[nodiscard]] SyncWriteContext& context() { return m_scope.container().read(writeContextProvider); }
    [[nodiscard]] QString branchId() { return context().branchId(); }
    [[nodiscard]] qint64 count(const QString& sql) { return m_scope.count(sql); }
    [[nodiscard]] ProviderContainer& container() { return m_scope.container(); }

private:
    SeededScope m_scope;
    std::unique_ptr<HubServer> m_server;
    quint16 m_port = 0;
};

// An extra register with its own folder: database, preferences, token file, and a scope that
// the test opens again as a reload does. Its network services run on a hand-moved clock set to
// the wall clock's time, so its main register's clock agrees with it.
class Terminal
{
public:
    Terminal()
    {
        m_prefs->setString(QStringLiteral("device.id"), m_deviceId);
        m_prefs->setString(QStringLiteral("device.mode"), QStringLiteral("TERMINAL"));
        m_prefs->setBool(QStringLiteral("device.setupCompleted"), true);
    }
    ~Terminal()
    {
        m_container.reset();
        m_database->close();
    }

    // Saved as paired with a main register at that port, with a relay address of its own.
    void setPairedWith(quint16 port, const QString& branchId)
    {
        m_prefs->setString(QStringLiteral("hub.host"), QStringLiteral("127.0.0.1"));
        m_prefs->setInt(QStringLiteral("hub.port"), port);
        m_prefs->setString(QStringLiteral("hub.name"), QStringLiteral("Eski Kasa"));
        m_prefs->setString(QStringLiteral("device.branchId"), branchId);
        m_prefs->setString(QStringLiteral("relay.url"), QStringLiteral("https://relay.example.invalid"));
        awaitTask(
            m_tokens->writeToken(QString::fromLatin1(TokenStore::hubToken), QStringLiteral("old-token")));
    }

    // A new scope over the same files, as after a reload: the identity from the preferences.
    void open()
    {
        m_container.reset();
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWith(sharedPreferencesProvider, m_prefs);
        m_container->overrideWith(tokenStoreProvider, m_tokens);
        m_container->overrideWith(appDatabaseProvider, m_database);
        m_container->overrideWith(
            deviceIdentityProvider,
            std::make_shared<DeviceIdentity>(DeviceIdentity{
                m_deviceId, m_prefs->stringValue(QStringLiteral("device.branchId")).value_or(QString())}));
        m_container->overrideWith(hubEndpointsProvider, loopbackHubEndpoints());
        NetworkServices::Parts parts = networkServicesParts(*m_container);
        parts.clock = m_clock;
        parts.scheduler = m_scheduler;
        m_container->overrideWith(
            networkRuntimeProvider,
            std::make_shared<NetworkServices>(std::move(parts), m_container->read(deviceSettingsProvider)));
    }

    [[nodiscard]] ProviderContainer& container() { return *m_container; }
    [[nodiscard]] NetworkServices& services() { return m_container->read(networkRuntimeProvider); }
    [[nodiscard]] DeviceSettingsNotifier& device() { return m_container->read(deviceSettingsProvider); }
    [[nodiscard]] SyncWriteContext& context() { return m_container->read(writeContextProvider); }
    [[nodiscard]] Preferences& prefs() { return *m_prefs; }
    [[nodiscard]] TokenStore& tokens() { return *m_tokens; }
    [[nodiscard]] AppDatabase& database() { return *m_database; }

    // The status the connection screens show.
    [[nodiscard]] std::optional<SyncStatus> shownStatus()
    {
        const std::shared_ptr<SyncStatusFeed> feed = m_container->shared(syncStatusFeedProvider);
        return feed ? feed->status() : std::nullopt;
    }
    // One tick of the sync timer, unless a pass runs (a trigger during a pass makes it run
    // once more).
    void tick()
    {
        const SyncEngine* engine = services().syncEngine();
        if (!engine || !engine->isBusy())
            m_scheduler->advance(SyncEngine::tickIntervalMs);
    }
    // Ticks until the screens show a status that `accept` takes.
    template <typename Accept> bool passUntil(Accept accept)
    {
        return waitUntil([&] {
            if (accept(shownStatus()))
                return true;
            tick();
            return false;
        });
    }
    [[nodiscard]] qint64 count(const QString& sql)
    {
        return awaitTask(m_database->queryValue(sql)).toInteger();
    }

private:
    QTemporaryDir m_dir;
    QString m_deviceId = newId();
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
    std::shared_ptr<TokenStore> m_tokens =
        FileTokenStore::load(FileTokenStore::filePathIn(m_dir.path()), *m_prefs);
    std::shared_ptr<AppDatabase> m_database = std::make_shared<AppDatabase>(m_dir.path());
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    std::unique_ptr<ProviderContainer> m_container;
};

bool reachedHub(const std::optional<SyncStatus>& status)
{
    return status && status->connected && !status->lastError && status->lastSyncAt;
}

bool unreachable(const std::optional<SyncStatus>& status)
{
    return status && status->lastError == QStringLiteral("UNREACHABLE") && showsUnreachableBanner(status);
}

// Another program holding the database's write lock for as long as it lives.
class WriteLock
{
public:
    explicit WriteLock(const QString& file)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

// A terminal paired with the main register through its pairing route, reloaded, and synced once.
class PairedTerminalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        terminal.open();
        awaitTask(terminal.services().pairAt(hub.code(), QStringLiteral("127.0.0.1"), hub.port(),
                                             DeviceMode::terminal));
        terminal.open();
        terminal.services().start();
        ASSERT_TRUE(terminal.passUntil(reachedHub));
    }

    MainRegister hub;
    Terminal terminal;
};

} // namespace

TEST(NetworkServicesTest, TheHubRunsOnlyWhileTheDeviceIsTheMainRegisterAndFreesItsPortsWhenThatChanges)
{
    SeededScope scope;
    HubRuntime& runtime = scope.container().read(hubRuntimeProvider);
    DeviceSettingsNotifier& device = scope.container().read(deviceSettingsProvider);
    BackgroundService& services = scope.container().read(networkServicesProvider);
    EXPECT_FALSE(runtime.isActive()); // nothing runs before the login or the shell starts it

    services.start(); // no mode stored yet: a main register
    const HubRuntimeState state = awaitStart(runtime);
    ASSERT_TRUE(state.running) << state.error.value_or(QString()).toStdString();
    const quint16 httpPort = *state.port;
    const quint16 udpPort = *runtime.discoveryPort();

    device.setDeviceMode(DeviceMode::terminal);
    EXPECT_FALSE(runtime.isActive());
    QTcpServer tcp;
    EXPECT_TRUE(tcp.listen(loopback, httpPort));
    tcp.close();
    QUdpSocket udp;
    EXPECT_TRUE(udp.bind(loopback, udpPort));
    udp.close();

    device.setDeviceMode(DeviceMode::hub);
    ASSERT_TRUE(runtime.isActive());
    EXPECT_TRUE(awaitStart(runtime).running);
}

TEST(NetworkServicesTest, ATerminalStartsNoHub)
{
    SeededScope scope;
    scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::waiter);
    scope.container().read(networkServicesProvider).start();
    EXPECT_FALSE(scope.container().read(hubRuntimeProvider).isActive());
}

TEST(NetworkServicesTest, PairingSwitchesTheSyncToTheNewMainRegisterAndTheStatusFollowsTheEngine)
{
    MainRegister hub;
    const QString fromHub = writeProduct(hub.context(), QStringLiteral("Kasadan gelen"));
    Terminal terminal;
    terminal.setPairedWith(deadPort(), newId());
    terminal.open();
    writeProduct(terminal.context(), QStringLiteral("Eski şubenin ürünü"));
    terminal.services().start();
    // The old main register is gone: the screens show the banner.
    ASSERT_TRUE(terminal.passUntil(unreachable));

    const HubConnection paired = awaitTask(terminal.services().pairAt(hub.code(), QStringLiteral("127.0.0.1"),
                                                                      hub.port(), DeviceMode::terminal));
    EXPECT_EQ(paired.branchId, hub.branchId());
    // Until the reload nothing pushes the erased database's state anywhere.
    EXPECT_FALSE(terminal.services().syncEngine()->isRunning());
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
    EXPECT_EQ(terminal.prefs().intValue(QStringLiteral("hub.port")), hub.port());
    EXPECT_FALSE(terminal.prefs().stringValue(QStringLiteral("relay.url")));

    // The reload: the engine syncs with the new main register and brings its data.
    terminal.open();
    terminal.services().start();
    ASSERT_TRUE(terminal.passUntil(reachedHub));
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(fromHub)),
              1);
    EXPECT_FALSE(showsUnreachableBanner(terminal.shownStatus()));

    // The main register goes away and comes back: the banner shows, then goes, and what was
    // written there meanwhile arrives.
    hub.stop();
    ASSERT_TRUE(terminal.passUntil(unreachable));
    const QString meanwhile = writeProduct(hub.context(), QStringLiteral("Arada yazılan"));
    hub.start();
    ASSERT_TRUE(terminal.passUntil(reachedHub));
    EXPECT_FALSE(showsUnreachableBanner(terminal.shownStatus()));
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(meanwhile)),
              1);
}

TEST(NetworkServicesTest, AFailedPairingLeavesTheDeviceAsItWasWithItsEngineRunning)
{
    enum class Failure
    {
        wrongCode,
        noAnswer,
        databaseBusy
    };
    for (const Failure failure : {Failure::wrongCode, Failure::noAnswer, Failure::databaseBusy}) {
        SCOPED_TRACE(int(failure));
        MainRegister hub;
        Terminal terminal;
        const QString oldBranch = newId();
        const quint16 oldPort = deadPort();
        terminal.setPairedWith(oldPort, oldBranch);
        terminal.open();
        const QString local = writeProduct(terminal.context(), QStringLiteral("Yerel"));
        terminal.services().start();
        ASSERT_TRUE(terminal.passUntil(unreachable));

        QString code = hub.code();
        quint16 port = hub.port();
        if (failure == Failure::wrongCode)
            code = QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
        if (failure == Failure::noAnswer)
            port = deadPort();
        {
            // Another program writing to the database makes the erase fail after the main
            // register accepted: the engine was stopped for it by then.
            std::optional<WriteLock> lock;
            if (failure == Failure::databaseBusy)
                lock.emplace(terminal.database().filePath());
            std::exception_ptr error;
            try {
                awaitTask(terminal.services().pairAt(code, QStringLiteral("127.0.0.1"), port,
                                                     DeviceMode::terminal));
            } catch (...) {
                error = std::current_exception();
            }
            ASSERT_TRUE(error);
            try {
                std::rethrow_exception(error);
            } catch (const HubException& refused) {
                EXPECT_EQ(refused.code(), failure == Failure::wrongCode ? QStringLiteral("INVALID_CODE")
                                                                        : QStringLiteral("UNREACHABLE"));
            } catch (const DbError&) {
                EXPECT_EQ(failure, Failure::databaseBusy);
            }
        }

        EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
        EXPECT_EQ(
            terminal.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE row_id = '%1' AND status = "
                                          "'PENDING'")
                               .arg(local)),
            1);
        EXPECT_EQ(terminal.prefs().intValue(QStringLiteral("hub.port")), oldPort);
        EXPECT_EQ(terminal.prefs().stringValue(QStringLiteral("hub.name")), QStringLiteral("Eski Kasa"));
        EXPECT_EQ(terminal.prefs().stringValue(QStringLiteral("device.branchId")), oldBranch);
        EXPECT_TRUE(terminal.prefs().stringValue(QStringLiteral("relay.url")));
        EXPECT_EQ(terminal.tokens().readToken(QString::fromLatin1(TokenStore::hubToken)),
                  QStringLiteral("old-token"));
        // The engine goes on with the earlier pairing.
        SyncEngine* engine = terminal.services().syncEngine();
        ASSERT_TRUE(engine);
        EXPECT_TRUE(engine->isRunning());
        const int failures = engine->failureCount();
        ASSERT_TRUE(waitUntil([&] {
            terminal.tick();
            return engine->failureCount() > failures;
        }));
    }
}

TEST_F(PairedTerminalTest, TheSyncAndTheOutboxFollowTheDeviceMode)
{
    HubRuntime& ownHub = terminal.container().read(hubRuntimeProvider);
    EXPECT_FALSE(ownHub.isActive());

    // Made the main register: no engine, no status, its own hub runs, and its writes queue for
    // the cloud and never reach the other main register.
    terminal.device().setDeviceMode(DeviceMode::hub);
    EXPECT_FALSE(terminal.services().syncEngine());
    EXPECT_FALSE(terminal.shownStatus());
    EXPECT_TRUE(ownHub.isActive());
    const QString asHub = writeProduct(terminal.context(), QStringLiteral("Ana kasada yazıldı"));
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE row_id = '%1' AND target = "
                                            "'CLOUD'")
                                 .arg(asHub)),
              1);

    // A terminal again: the hub's ports are free, the engine syncs, and new writes go to the
    // main register.
    terminal.device().setDeviceMode(DeviceMode::terminal);
    EXPECT_FALSE(ownHub.isActive());
    ASSERT_TRUE(terminal.services().syncEngine());
    EXPECT_TRUE(terminal.services().syncEngine()->isRunning());
    const QString asTerminal = writeProduct(terminal.context(), QStringLiteral("Ek kasada yazıldı"));
    ASSERT_TRUE(waitUntil([&] {
        terminal.tick();
        return hub.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(asTerminal)) ==
               1;
    }));
    EXPECT_EQ(hub.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(asHub)), 0);
}

TEST_F(PairedTerminalTest, AChangeOfTheConnectionModeRunsAPassAtOnce)
{

    // A failed pass leaves the next one a back-off away; the clock stands still from here on.
    hub.stop();
    ASSERT_TRUE(terminal.passUntil(unreachable));
    SyncEngine& engine = *terminal.services().syncEngine();
    ASSERT_TRUE(waitUntil([&] { return !engine.isBusy(); }));
    hub.start();
    const QString product = writeProduct(hub.context(), QStringLiteral("Mod değişince gelen"));

    terminal.container().read(connectionModeProvider).setConnectionMode(ConnectionMode::lanOnly);
    ASSERT_TRUE(waitUntil([&] { return reachedHub(terminal.shownStatus()); }));
    EXPECT_EQ(terminal.shownStatus()->connectionMode, ConnectionMode::lanOnly);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(product)),
              1);
}

TEST_F(PairedTerminalTest, AJobOfTheTerminalIsForwardedAndPrintedOnceByTheMainRegister)
{
    PrinterListener printer;
    PrintersCompanion bar;
    bar.name = QStringLiteral("Bar");
    bar.connection = QStringLiteral("TCP");
    bar.address = printer.address();
    PrintingServices& hubPrinting = hub.container().read(printingServicesProvider);
    const QString printerId = awaitTask(hubPrinting.repository().savePrinter(bar));
    hub.container().read(printQueueStarterProvider).start();

    // The terminal does not print: its job waits for the sync engine.
    terminal.container().read(printQueueStarterProvider).start();
    PrintingServices& own = terminal.container().read(printingServicesProvider);
    EXPECT_FALSE(own.runner().isStarted());
    const QString id = awaitTask(own.enqueuePrintJob(PrintJobKind::test, "{}", printerId));
    ASSERT_TRUE(waitUntil([&] {
        terminal.tick();
        return awaitTask(own.repository().jobById(id))->status == PrintJobStatus::forwarded;
    }));
    ASSERT_TRUE(printer.waitForClosed(1));
    ASSERT_TRUE(waitUntil(
        [&] { return awaitTask(hubPrinting.repository().jobById(id))->status == PrintJobStatus::done; }));

    // Later passes forward nothing more, and the job is printed once.
    terminal.tick();
    ASSERT_TRUE(terminal.passUntil(reachedHub));
    EXPECT_EQ(printer.connectionCount(), 1);
    EXPECT_EQ(hub.count(QStringLiteral("SELECT COUNT(*) FROM print_jobs")), 1);
}
