#pragma once

// The process-wide objects that the root view installs in every provider container, and the
// small shared providers of the root context.
#include "core/DeviceIdentity.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "shell/ClockTick.h"
#include "shell/Provider.h"
#include "shell/ProviderContainer.h"

class AppDatabase;

extern const Provider<Preferences> sharedPreferencesProvider;

// The root installs the secure store's tokens, or the owner-only file when the secure store
// can't be used; without a root, the file beside the preferences.
extern const Provider<TokenStore> tokenStoreProvider;

extern const Provider<AppDatabase> appDatabaseProvider;

extern const Provider<DeviceIdentity> deviceIdentityProvider;

// A tick every 60 s for the views that show elapsed times; it lives as long as its container.
extern const Provider<ClockTick> clockTickProvider;
