/*
 * Defines the root context's providers. Preferences, database and device identity have factories
 * that only throw, so a read before overrideWith has installed the value fails with the provider's
 * name; the token store and the clock tick can be made on demand.
 */
#include "shell/RootProviders.h"

#include "core/config/FileTokenStore.h"
#include "shell/ProviderMissingError.h"

#include <QFileInfo>

const Provider<Preferences> sharedPreferencesProvider{
    "sharedPreferencesProvider", [](ProviderContainer&) -> std::shared_ptr<Preferences> {
        throw ProviderMissingError("sharedPreferencesProvider bootstrap içinde override edilmeli");
    }};

const Provider<TokenStore> tokenStoreProvider{
    "tokenStoreProvider", [](ProviderContainer& container) -> std::shared_ptr<TokenStore> {
        // Without installed preferences this read throws, and the token store is not made either.
        Preferences& prefs = container.read(sharedPreferencesProvider);
        // The folder that holds the preferences file: /data/p.json gives /data.
        const QString folder = QFileInfo(prefs.filePath()).absolutePath();
        return FileTokenStore::load(FileTokenStore::filePathIn(folder), prefs);
    }};

const Provider<AppDatabase> appDatabaseProvider{
    "appDatabaseProvider", [](ProviderContainer&) -> std::shared_ptr<AppDatabase> {
        throw ProviderMissingError("appDatabaseProvider override edilmeli");
    }};

const Provider<DeviceIdentity> deviceIdentityProvider{
    "deviceIdentityProvider", [](ProviderContainer&) -> std::shared_ptr<DeviceIdentity> {
        throw ProviderMissingError("deviceIdentityProvider override edilmeli");
    }};

const Provider<ClockTick> clockTickProvider{"clockTickProvider",
                                            [](ProviderContainer&) { return std::make_shared<ClockTick>(); }};
