#pragma once

// The process-wide objects that the root view installs in every provider container, and the
// small shared providers of the root context.
#include "core/DeviceIdentity.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "shell/ClockTick.h"
#include "shell/Provider.h"
#include "shell/ProviderContainer.h"
#include "shell/ProviderMissingError.h"

#include <QFileInfo>

class AppDatabase;

inline const Provider<Preferences> sharedPreferencesProvider{
    "sharedPreferencesProvider", [](ProviderContainer&) -> std::shared_ptr<Preferences> {
        throw ProviderMissingError("sharedPreferencesProvider bootstrap içinde override edilmeli");
    }};

// The root installs the secure store's tokens, or the owner-only file when the secure store
// can't be used; without a root, the file beside the preferences.
inline const Provider<TokenStore> tokenStoreProvider{
    "tokenStoreProvider", [](ProviderContainer& container) -> std::shared_ptr<TokenStore> {
        Preferences& prefs = container.read(sharedPreferencesProvider);
        const QString folder = QFileInfo(prefs.filePath()).absolutePath();
        return FileTokenStore::load(FileTokenStore::filePathIn(folder), prefs);
    }};

inline const Provider<AppDatabase> appDatabaseProvider{
    "appDatabaseProvider", [](ProviderContainer&) -> std::shared_ptr<AppDatabase> {
        throw ProviderMissingError("appDatabaseProvider override edilmeli");
    }};

inline const Provider<DeviceIdentity> deviceIdentityProvider{
    "deviceIdentityProvider", [](ProviderContainer&) -> std::shared_ptr<DeviceIdentity> {
        throw ProviderMissingError("deviceIdentityProvider override edilmeli");
    }};

// A tick every 60 s for the views that show elapsed times; it lives as long as its container.
inline const Provider<ClockTick> clockTickProvider{
    "clockTickProvider", [](ProviderContainer&) { return std::make_shared<ClockTick>(); }};
