#pragma once

// One device of a branch as the program runs it: a data folder of its own (database file,
// preferences, owner-only token file) and an application scope over it with the program's own
// providers. The main register starts seeded (the four staff with cheap PIN hashes); a terminal
// or waiter device starts empty and pairs with it through the real pairing route, then reopens
// its scope, as the program reloads after pairing. Every service runs on the wall clock, so the
// three devices agree on the time.
#include "backoffice/LoginResult.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/DeviceIdentity.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/enums/DeviceMode.h"
#include "core/enums/EnumCodes.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/UsersTable.h"
#include "shell/BackgroundService.h"
#include "shell/NetworkServices.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/setup/DatabaseSeeder.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubRuntime.h"
#include "sync/hub/HubServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

class BranchDevice
{
public:
    // The main register of a new branch, seeded as the setup wizard leaves it.
    BranchDevice()
        : m_mode(DeviceMode::hub)
    {
        load();
        m_identity = DeviceIdentity{newId(), newId()};
        {
            SyncWriteContext writer(*m_database, m_identity, OutboxTarget::cloud);
            DatabaseSeeder seeder(*m_database, writer, m_identity.deviceId, m_identity.branchId,
                                  SeedPins(QStringLiteral("5860"), QStringLiteral("9517"),
                                           QStringLiteral("7485"), QStringLiteral("4629")),
                                  PinHasher(1000));
            awaitTask(seeder.seedAllData());
        }
        m_prefs->setString(QStringLiteral("device.id"), m_identity.deviceId);
        m_prefs->setString(QStringLiteral("device.branchId"), m_identity.branchId);
        m_prefs->setBool(QStringLiteral("device.setupCompleted"), true);
        open();
    }

    // A terminal or waiter device, not paired yet; its data in `folder` when one is given (the
    // data folder of a home the real program runs in), else in a folder of its own.
    explicit BranchDevice(DeviceMode mode, const QString& folder = {})
        : m_mode(mode)
        , m_folder(folder.isEmpty() ? m_dir.path() : folder)
    {
        QDir().mkpath(m_folder);
        load();
        m_identity = DeviceIdentity{newId(), QString()};
        m_prefs->setString(QStringLiteral("device.id"), m_identity.deviceId);
        m_prefs->setString(QStringLiteral("device.mode"), enumCode(mode));
        m_prefs->setBool(QStringLiteral("device.setupCompleted"), true);
        open();
    }

    ~BranchDevice() { close(); }
    BranchDevice(const BranchDevice&) = delete;
    BranchDevice& operator=(const BranchDevice&) = delete;

    // A new scope over the same files, as after a reload.
    void open()
    {
        m_container.reset();
        m_identity.branchId = m_prefs->stringValue(QStringLiteral("device.branchId")).value_or(QString());
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWith(sharedPreferencesProvider, m_prefs);
        m_container->overrideWith(tokenStoreProvider, m_tokens);
        m_container->overrideWith(appDatabaseProvider, m_database);
        m_container->overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(m_identity));
        m_container->overrideWith(pinAttemptLimiterProvider, std::make_shared<PinAttemptLimiter>(m_pinClock));
        auto endpoints = std::make_shared<HubEndpoints>();
        endpoints->address = QHostAddress(QHostAddress::LocalHost);
        endpoints->httpPort = 0;
        endpoints->discoveryPort = 0;
        endpoints->searchTarget = QHostAddress(QHostAddress::LocalHost);
        endpoints->searchPort = 9; // the discard port: nothing answers a search
        endpoints->searchWaitMs = 100;
        m_container->overrideWith(hubEndpointsProvider, endpoints);
    }

    // Ends the scope (its services with it) and closes the database file, so that another
    // process may run on the folder.
    void close()
    {
        m_container.reset();
        if (m_database)
            awaitTask(m_database->close());
        m_database.reset();
    }
    // Opens the folder again after another process ran on it: its files as that process left them.
    void reopen()
    {
        close();
        load();
        open();
    }

    // Starts these of the shell's background services, as the shell does after a sign-in.
    void start(std::initializer_list<const Provider<BackgroundService>*> services)
    {
        for (const Provider<BackgroundService>* service : services)
            m_container->read(*service).start();
    }

    // The main register's hub, once it listens: its port.
    [[nodiscard]] quint16 hubPort()
    {
        HubRuntime& runtime = m_container->read(hubRuntimeProvider);
        if (!waitUntil([&] { return runtime.state().running && runtime.state().port; },
                       std::chrono::seconds(30)))
            throw std::runtime_error("the hub did not start");
        return *runtime.state().port;
    }
    [[nodiscard]] QString pairingCode()
    {
        return m_container->read(hubRuntimeProvider).server()->currentPairingCode();
    }

    // Pairs through the main register's pairing route, reopens and starts syncing.
    void pairWith(BranchDevice& hub)
    {
        const quint16 port = hub.hubPort();
        awaitTask(m_container->read(networkRuntimeProvider)
                      .pairAt(hub.pairingCode(), QStringLiteral("127.0.0.1"), port, m_mode),
                  std::chrono::seconds(60));
        open();
        start({&networkServicesProvider});
    }

    // Signs the member in as the login page would.
    void signIn(const QString& name, const QString& pin)
    {
        StaffSessionNotifier& session = m_container->read(staffSessionProvider);
        const LoginResult result = awaitTask(session.attemptPinLogin(user(name), pin));
        if (!std::holds_alternative<LoginOk>(result))
            throw std::runtime_error("sign-in refused");
        awaitTask(session.signIn(std::get<LoginOk>(result).session));
    }

    [[nodiscard]] User user(const QString& name)
    {
        return *awaitTask(
            m_database->selectOne(m_database->users(), QStringLiteral("WHERE name = ?"), {name}));
    }
    [[nodiscard]] SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params)));
    }
    [[nodiscard]] qint64 count(const QString& sql, SqlParams params = {})
    {
        return value(sql, std::move(params)).toInteger();
    }

    [[nodiscard]] ProviderContainer& container() { return *m_container; }
    template <typename T> T& read(const Provider<T>& provider) { return m_container->read(provider); }
    [[nodiscard]] AppDatabase& database() { return *m_database; }
    [[nodiscard]] Preferences& prefs() { return *m_prefs; }
    [[nodiscard]] TokenStore& tokens() { return *m_tokens; }
    [[nodiscard]] const DeviceIdentity& identity() const { return m_identity; }
    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] QString databaseFile() const
    {
        return QDir(m_folder).filePath(QStringLiteral("brevano.sqlite"));
    }

private:
    void load()
    {
        m_prefs = std::make_shared<Preferences>(Preferences::filePathIn(m_folder));
        m_tokens = FileTokenStore::load(FileTokenStore::filePathIn(m_folder), *m_prefs);
        m_database = std::make_shared<AppDatabase>(m_folder);
    }

    QTemporaryDir m_dir;
    DeviceMode m_mode;
    QString m_folder = m_dir.path();
    DeviceIdentity m_identity;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<TokenStore> m_tokens;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<ManualClock> m_pinClock = std::make_shared<ManualClock>();
    std::unique_ptr<ProviderContainer> m_container;
};
