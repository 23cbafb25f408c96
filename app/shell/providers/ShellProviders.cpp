/*
 * Holds the recipes by which a scope makes the shell's own services. Each factory fetches what it
 * needs from the container, so reading one service builds those it depends on. Where a service
 * receives a reference from `read()` it does not own that dependency, and the scope has to keep it
 * alive; `shared()` passes ownership along. The list at the end names the background services that
 * the shell starts.
 */
#include "shell/providers/ShellProviders.h"

#include "backoffice/CurrencyService.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AlertSettingsNotifier.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/AppUpdater.h"
#include "shell/AutoBackupScheduler.h"
#include "shell/BackgroundService.h"
#include "shell/BackupService.h"
#include "shell/DesktopPlatform.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ExchangeRateSchedulerHost.h"
#include "shell/KioskSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/SetupRestart.h"
#include "shell/ShellEvents.h"
#include "shell/UpdateCheckScheduler.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/SyncProviders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const Provider<DeviceSettingsNotifier> deviceSettingsProvider{
    "deviceSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<DeviceSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

// This default has a null argument in place of a host window, so it serves only scopes where the
// root has installed no platform of its own.
const Provider<DesktopPlatform> desktopPlatformProvider{
    "desktopPlatformProvider", [](ProviderContainer&) { return std::make_shared<DesktopPlatform>(nullptr); }};

const Provider<KioskSettingsNotifier> kioskSettingsProvider{
    "kioskSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<KioskSettingsNotifier>(container.shared(sharedPreferencesProvider),
                                                       container.shared(desktopPlatformProvider));
    }};

const Provider<AlertSettingsNotifier> alertSoundSettingsProvider{
    "alertSoundSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<AlertSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

const Provider<QString> backupsFolderProvider{
    "backupsFolderProvider", [](ProviderContainer& container) {
        // `absolutePath()` drops the file name and keeps the directory: a database at
        // /data/shop/app.db gives /data/shop, and the folder becomes /data/shop/backups. A test
        // with its own database file therefore gets its own backups folder.
        const QString folder = QFileInfo(container.read(appDatabaseProvider).filePath()).absolutePath();
        return std::make_shared<QString>(QDir(folder).filePath(QStringLiteral("backups")));
    }};

const Provider<BackupService> backupServiceProvider{
    "backupServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<BackupService>(
            container.read(appDatabaseProvider), container.read(backupsFolderProvider),
            container.shared(sharedPreferencesProvider), SystemClock::shared());
    }};

const Provider<SetupRestart> setupRestartProvider{"setupRestartProvider", [](ProviderContainer& container) {
                                                      return std::make_shared<SetupRestart>(
                                                          container.read(backupServiceProvider),
                                                          container.read(deviceSettingsProvider));
                                                  }};

const Provider<AppUpdateNotifier> appUpdateNotifierProvider{
    "appUpdateNotifierProvider", [](ProviderContainer&) { return std::make_shared<AppUpdateNotifier>(); }};

const Provider<AppUpdater> appUpdaterProvider{
    "appUpdaterProvider", [](ProviderContainer& container) {
        AppUpdater::Options options;
        // The address is read once, while the updater is being built; a later change of the
        // setting does not alter these options. An unset value becomes a default `QString`, since
        // the field takes a string and not an optional.
        options.baseUrl = container.read(sharedPreferencesProvider)
                              .stringValue(QStringLiteral("cloud.url"))
                              .value_or(QString());
        // The program's version must be set on the application before this provider is first read,
        // because the build number is worked out here and then kept in the options.
        options.currentBuild = AppUpdater::buildNumberFrom(QCoreApplication::applicationVersion());
        return std::make_shared<AppUpdater>(std::move(options));
    }};

const Provider<ExchangeRateSchedulerHost> exchangeRateSchedulerProvider{
    "exchangeRateSchedulerProvider", [](ProviderContainer& container) {
        return std::make_shared<ExchangeRateSchedulerHost>(container.read(deviceSettingsProvider),
                                                           container.read(currencyServiceProvider));
    }};

// The default is a null pointer, so code that needs the plug-in takes it with `shared()`, as the
// alert player does, and has to allow for null.
const Provider<AudioPlayback> audioPlaybackProvider{
    "audioPlaybackProvider", [](ProviderContainer&) { return std::shared_ptr<AudioPlayback>(); }};

const Provider<AlertSoundPlayer> alertPlayerProvider{"alertPlayerProvider", [](ProviderContainer& container) {
                                                         return std::make_shared<AlertSoundPlayer>(
                                                             container.shared(audioPlaybackProvider));
                                                     }};

// The print queue starter emits its signals on this object, so listeners must connect to the one
// from the same scope to hear them.
const Provider<ShellEvents> shellEventsProvider{
    "shellEventsProvider", [](ProviderContainer&) { return std::make_shared<ShellEvents>(); }};

const Provider<BackgroundService> updateCheckSchedulerProvider{
    "updateCheckSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // The updater is looked up when the scheduler asks for it, not now, so building the
        // scheduler does not build the updater. The lambda holds the container by reference, so
        // the scheduler must not call it after the container is gone.
        return std::make_shared<UpdateCheckScheduler>(
            [&container]() -> AppUpdater& { return container.read(appUpdaterProvider); },
            container.read(appUpdateNotifierProvider), QtScheduler::shared());
    }};

const Provider<BackgroundService> autoBackupSchedulerProvider{
    "autoBackupSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // The backup service is likewise fetched only when asked for, under the same condition on
        // the container's life. The device settings are read at once, as a reference.
        return std::make_shared<AutoBackupScheduler>(
            [&container]() -> BackupService& { return container.read(backupServiceProvider); },
            container.read(deviceSettingsProvider), container.shared(sharedPreferencesProvider),
            SystemClock::shared(), QtScheduler::shared());
    }};

QList<const Provider<BackgroundService>*> shellBackgroundServices()
{
    // These are addresses of the global providers, so calling this builds no service; that happens
    // when the caller reads each one from its container. A new background service starts with the
    // shell only if it is added here. The exchange-rate host is left out because the app view
    // starts it.
    return {&printQueueStarterProvider,    &updateCheckSchedulerProvider, &networkServicesProvider,
            &cloudServicesStarterProvider, &autoBackupSchedulerProvider,  &testDataPurgeStarterProvider};
}
