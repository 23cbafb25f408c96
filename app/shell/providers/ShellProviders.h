#pragma once

// The shell's own services: device settings, kiosk, alert sounds, backups, the updater and the
// background services the signed-in shell starts. A file that reads one includes its service's
// header as well; this header names the services only.
#include "shell/ProviderContainer.h"

#include <QList>
#include <QString>

class AlertSettingsNotifier;
class AlertSoundPlayer;
class AppUpdateNotifier;
class AppUpdater;
class AudioPlayback;
class BackgroundService;
class BackupService;
class DesktopPlatform;
class DeviceSettingsNotifier;
class ExchangeRateSchedulerHost;
class KioskSettingsNotifier;
class SetupRestart;
class ShellEvents;

extern const Provider<DeviceSettingsNotifier> deviceSettingsProvider;

// Kiosk mode, start with the desktop session and quitting; the root installs one over the
// host's window.
extern const Provider<DesktopPlatform> desktopPlatformProvider;

extern const Provider<KioskSettingsNotifier> kioskSettingsProvider;

extern const Provider<AlertSettingsNotifier> alertSoundSettingsProvider;

// "backups" beside the database file (not created here).
extern const Provider<QString> backupsFolderProvider;

extern const Provider<BackupService> backupServiceProvider;

// Restarting the setup wizard after a confirmation, an approval and a backup.
extern const Provider<SetupRestart> setupRestartProvider;

extern const Provider<AppUpdateNotifier> appUpdateNotifierProvider;

// The update server is "cloud.url" when set; the running build comes from the program's version.
extern const Provider<AppUpdater> appUpdaterProvider;

// The exchange-rate refresh, on every device but a waiter device; the app view starts it and it
// runs for the life of the scope.
extern const Provider<ExchangeRateSchedulerHost> exchangeRateSchedulerProvider;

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

// The update check at once and every 6 h.
extern const Provider<BackgroundService> updateCheckSchedulerProvider;

// The backup check 60 s after start and then hourly, not on waiter devices.
extern const Provider<BackgroundService> autoBackupSchedulerProvider;

// In the order the shell starts them (the network services come from SyncProviders.h).
[[nodiscard]] QList<const Provider<BackgroundService>*> shellBackgroundServices();
