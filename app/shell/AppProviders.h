#pragma once

// The services of one application scope that the screens share, each made on first use from
// the root objects (RootProviders.h). Tests override any of them before the first read.
#include "backoffice/ApprovalService.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/CentralBankFeed.h"
#include "backoffice/CurrencyService.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/TranslationRepository.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AlertSettingsNotifier.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/AppReload.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/AppUpdater.h"
#include "shell/AutoBackupScheduler.h"
#include "shell/BackgroundService.h"
#include "shell/BackupService.h"
#include "shell/DesktopPlatform.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ExchangeRateSchedulerHost.h"
#include "shell/KioskSettingsNotifier.h"
#include "shell/NetworkServices.h"
#include "shell/RootProviders.h"
#include "shell/ShellEvents.h"
#include "shell/UpdateCheckScheduler.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/device/HubPairing.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/hub/HubRuntime.h"

extern const Provider<DeviceSettingsNotifier> deviceSettingsProvider;

// Kiosk mode, start with the desktop session and quitting; the root installs one over the
// host's window.
extern const Provider<DesktopPlatform> desktopPlatformProvider;

extern const Provider<KioskSettingsNotifier> kioskSettingsProvider;

extern const Provider<AlertSettingsNotifier> alertSoundSettingsProvider;

// "backups" beside the database file (not created here).
extern const Provider<QString> backupsFolderProvider;

extern const Provider<BackupService> backupServiceProvider;

extern const Provider<AppUpdateNotifier> appUpdateNotifierProvider;

// The update server is "cloud.url" when set; the running build comes from the program's version.
extern const Provider<AppUpdater> appUpdaterProvider;

// The device's write path: "CLOUD" on the main register, "HUB" elsewhere. A change of the device
// mode applies from the next write on, without a reload.
extern const Provider<SyncWriteContext> writeContextProvider;

// The branch-wide settings ("pos.", "print.", "currency.").
extern const Provider<SettingsStore> settingsStoreProvider;

extern const Provider<StaffRepository> staffRepositoryProvider;

// The menu: categories, products with portions, modifier groups.
extern const Provider<CatalogRepository> catalogRepositoryProvider;

extern const Provider<TranslationRepository> translationRepositoryProvider;

// The device preference naming the web server of the central bank's daily rates: the bank's
// public server unless set (a test points it at a local server).
inline const QLatin1String centralBankHostPreference("device.centralBankHost");

[[nodiscard]] QString centralBankHost(const Preferences& prefs);

extern const Provider<CurrencyService> currencyServiceProvider;

// The exchange-rate refresh, on every device but a waiter device; the app view starts it and it
// runs for the life of the scope.
extern const Provider<ExchangeRateSchedulerHost> exchangeRateSchedulerProvider;

// Wrong PINs of sign-in and approval, counted together.
extern const Provider<PinAttemptLimiter> pinAttemptLimiterProvider;

extern const Provider<StaffSessionNotifier> staffSessionProvider;

extern const Provider<ApprovalService> approvalServiceProvider;

// The host's audio plug-in, installed by the root; without it sounds fall back to nothing.
extern const Provider<AudioPlayback> audioPlaybackProvider;

extern const Provider<AlertSoundPlayer> alertPlayerProvider;

extern const Provider<ShellEvents> shellEventsProvider;

// The background services of the signed-in shell; each subsystem's own work replaces its
// stand-in when it is built.
// The print-job queue is `printQueueStarterProvider` (providers/PrintingProviders.h).
// Cloud sync, online orders, relay mailbox and realtime channel when the cloud is configured
// (shell/providers/ChannelsProviders.cpp).
extern const Provider<BackgroundService> cloudServicesStarterProvider;
// The removal of the vendor panel's test data every 30 s on the main register (the same file).
extern const Provider<BackgroundService> testDataPurgeStarterProvider;

// Where the main register's hub listens; the root sets it from its start-up context.
extern const Provider<HubEndpoints> hubEndpointsProvider;

// The main register's hub server and discovery responder, off until the network services
// switch them on.
extern const Provider<HubRuntime> hubRuntimeProvider;

// How a paired device reaches its main register.
extern const Provider<ConnectionModeNotifier> connectionModeProvider;

// What the network services are made of in this scope, on the wall clock and the event loop's
// timers (a test puts its own clock in their place).
[[nodiscard]] NetworkServices::Parts networkServicesParts(ProviderContainer& container);

// The hub runtime on the main register, the sync engine on a paired device; the screens that
// show the engine's status or pair the device read it here.
extern const Provider<NetworkServices> networkRuntimeProvider;

// The same, as the shell and the login page start it.
extern const Provider<BackgroundService> networkServicesProvider;

// How a terminal or waiter device pairs with its main register: through the network services,
// which stop the running sync engine before the local data is erased.
extern const Provider<HubPairing> hubPairingProvider;

// The paired device's sync engine as the screens see it; null where none runs (the main register,
// an unpaired device).
extern const Provider<SyncStatusFeed> syncStatusFeedProvider;

// The update check at once and every 6 h.
extern const Provider<BackgroundService> updateCheckSchedulerProvider;

// The backup check 60 s after start and then hourly, not on waiter devices.
extern const Provider<BackgroundService> autoBackupSchedulerProvider;

// In the order the shell starts them.
[[nodiscard]] QList<const Provider<BackgroundService>*> shellBackgroundServices();
