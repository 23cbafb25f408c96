#pragma once

// An application scope over a seeded branch database (the initial data with its four staff:
// "Yönetici" 5860, "Ayşe Kasiyer" 9517, "Mehmet Garson" 7485, "Zeynep Garson" 4629, hashed with
// few iterations so tests pay little for PIN checks) in a temporary folder, with the root objects
// installed in a provider container, as the root view does. Sign-in locks run on a hand-moved
// clock.
#include "backoffice/LoginResult.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/DeviceIdentity.h"
#include "core/config/Preferences.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/UsersTable.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/setup/DatabaseSeeder.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubRuntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// The hub of a test: the loopback address on free ports; a search asks the loopback address
// (nothing answers unless the test points it at a responder) and waits briefly.
inline std::shared_ptr<HubEndpoints> loopbackHubEndpoints()
{
    auto endpoints = std::make_shared<HubEndpoints>();
    endpoints->address = QHostAddress(QHostAddress::LocalHost);
    endpoints->httpPort = 0;
    endpoints->discoveryPort = 0;
    endpoints->searchTarget = QHostAddress(QHostAddress::LocalHost);
    endpoints->searchPort = 9; // the discard port: no hub there
    endpoints->searchWaitMs = 100;
    return endpoints;
}

class SeededScope
{
public:
    explicit SeededScope(bool setupCompleted = true)
    {
        m_prefs = std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
        m_database = std::make_shared<AppDatabase>(m_dir.path());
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
        if (setupCompleted)
            m_prefs->setBool(QStringLiteral("device.setupCompleted"), true);
        reset();
    }

    ~SeededScope()
    {
        // Work queued as the test's screens went (an order screen cancels its untouched ticket)
        // runs before the services it writes through go.
        if (!m_database->isClosed())
            awaitTask(m_database->run([](Connection&) { return 0; }));
        m_container.reset();
        m_database->close();
    }

    // A fresh container, as after an identity refresh.
    void reset()
    {
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWith(sharedPreferencesProvider, m_prefs);
        m_container->overrideWith(appDatabaseProvider, m_database);
        m_container->overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(m_identity));
        m_container->overrideWith(pinAttemptLimiterProvider, std::make_shared<PinAttemptLimiter>(m_clock));
        m_container->overrideWith(hubEndpointsProvider, loopbackHubEndpoints());
    }

    [[nodiscard]] ProviderContainer& container() { return *m_container; }
    [[nodiscard]] Preferences& prefs() { return *m_prefs; }
    [[nodiscard]] AppDatabase& database() { return *m_database; }
    [[nodiscard]] ManualClock& clock() { return *m_clock; }
    [[nodiscard]] StaffSessionNotifier& session() { return m_container->read(staffSessionProvider); }

    [[nodiscard]] User user(const QString& name)
    {
        return *awaitTask(
            m_database->selectOne(m_database->users(), QStringLiteral("WHERE name = ?"), {name}));
    }
    // Signs the member in as the login page would.
    void signIn(const QString& name, const QString& pin)
    {
        const LoginResult result = awaitTask(session().attemptPinLogin(user(name), pin));
        ASSERT_TRUE(std::holds_alternative<LoginOk>(result));
        awaitTask(session().signIn(std::get<LoginOk>(result).session));
    }
    [[nodiscard]] qint64 count(const QString& sql)
    {
        return awaitTask(m_database->queryValue(sql)).toInteger();
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<AppDatabase> m_database;
    DeviceIdentity m_identity;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<ProviderContainer> m_container;
};
