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

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

inline const Provider<DeviceSettingsNotifier> deviceSettingsProvider{
    "deviceSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<DeviceSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

// Kiosk mode, start with the desktop session and quitting; the root installs one over the
// host's window.
inline const Provider<DesktopPlatform> desktopPlatformProvider{
    "desktopPlatformProvider", [](ProviderContainer&) { return std::make_shared<DesktopPlatform>(nullptr); }};

inline const Provider<KioskSettingsNotifier> kioskSettingsProvider{
    "kioskSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<KioskSettingsNotifier>(container.shared(sharedPreferencesProvider),
                                                       container.shared(desktopPlatformProvider));
    }};

inline const Provider<AlertSettingsNotifier> alertSoundSettingsProvider{
    "alertSoundSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<AlertSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

// "backups" beside the database file (not created here).
inline const Provider<QString> backupsFolderProvider{
    "backupsFolderProvider", [](ProviderContainer& container) {
        const QString folder = QFileInfo(container.read(appDatabaseProvider).filePath()).absolutePath();
        return std::make_shared<QString>(QDir(folder).filePath(QStringLiteral("backups")));
    }};

inline const Provider<BackupService> backupServiceProvider{
    "backupServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<BackupService>(
            container.read(appDatabaseProvider), container.read(backupsFolderProvider),
            container.shared(sharedPreferencesProvider), SystemClock::shared());
    }};

inline const Provider<AppUpdateNotifier> appUpdateNotifierProvider{
    "appUpdateNotifierProvider", [](ProviderContainer&) { return std::make_shared<AppUpdateNotifier>(); }};

// The update server is "cloud.url" when set; the running build comes from the program's version.
inline const Provider<AppUpdater> appUpdaterProvider{
    "appUpdaterProvider", [](ProviderContainer& container) {
        AppUpdater::Options options;
        options.baseUrl = container.read(sharedPreferencesProvider)
                              .stringValue(QStringLiteral("cloud.url"))
                              .value_or(QString());
        options.currentBuild = AppUpdater::buildNumberFrom(QCoreApplication::applicationVersion());
        return std::make_shared<AppUpdater>(std::move(options));
    }};

// The device's write path: "CLOUD" on the main register, "HUB" elsewhere. A change of the device
// mode applies from the next write on, without a reload.
inline const Provider<SyncWriteContext> writeContextProvider{
    "writeContextProvider", [](ProviderContainer& container) {
        DeviceSettingsNotifier& device = container.read(deviceSettingsProvider);
        auto context = std::make_shared<SyncWriteContext>(
            container.read(appDatabaseProvider), container.read(deviceIdentityProvider),
            SyncWriteContext::outboxTargetFor(device.settings().mode));
        QObject::connect(&device, &DeviceSettingsNotifier::deviceModeChanged, &device,
                         [&device, weak = std::weak_ptr<SyncWriteContext>(context)] {
                             if (const std::shared_ptr<SyncWriteContext> held = weak.lock())
                                 held->setOutboxTarget(
                                     SyncWriteContext::outboxTargetFor(device.settings().mode));
                         });
        return context;
    }};

// The branch-wide settings ("pos.", "print.", "currency.").
inline const Provider<SettingsStore> settingsStoreProvider{
    "settingsStoreProvider", [](ProviderContainer& container) {
        return std::make_shared<SettingsStore>(container.read(appDatabaseProvider),
                                               container.read(writeContextProvider));
    }};

inline const Provider<StaffRepository> staffRepositoryProvider{
    "staffRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<StaffRepository>(container.read(appDatabaseProvider),
                                                 container.read(writeContextProvider));
    }};

// The menu: categories, products with portions, modifier groups.
inline const Provider<CatalogRepository> catalogRepositoryProvider{
    "catalogRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<CatalogRepository>(container.read(appDatabaseProvider),
                                                   container.read(writeContextProvider));
    }};

inline const Provider<TranslationRepository> translationRepositoryProvider{
    "translationRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<TranslationRepository>(container.read(appDatabaseProvider),
                                                       container.read(writeContextProvider));
    }};

// The device preference naming the web server of the central bank's daily rates: the bank's
// public server unless set (a test points it at a local server).
inline const QLatin1String centralBankHostPreference("device.centralBankHost");

[[nodiscard]] inline QString centralBankHost(const Preferences& prefs)
{
    const std::optional<QString> host = prefs.stringValue(centralBankHostPreference);
    return host && !host->trimmed().isEmpty() ? host->trimmed() : QString(defaultCentralBankHost);
}

inline const Provider<CurrencyService> currencyServiceProvider{
    "currencyServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<CurrencyService>(
            container.read(appDatabaseProvider), container.read(writeContextProvider),
            centralBankFeedUri(centralBankHost(container.read(sharedPreferencesProvider))),
            SystemClock::shared());
    }};

// The exchange-rate refresh, on every device but a waiter device; the app view starts it and it
// runs for the life of the scope.
inline const Provider<ExchangeRateSchedulerHost> exchangeRateSchedulerProvider{
    "exchangeRateSchedulerProvider", [](ProviderContainer& container) {
        return std::make_shared<ExchangeRateSchedulerHost>(container.read(deviceSettingsProvider),
                                                           container.read(currencyServiceProvider));
    }};

// Wrong PINs of sign-in and approval, counted together.
inline const Provider<PinAttemptLimiter> pinAttemptLimiterProvider{
    "pinAttemptLimiterProvider", [](ProviderContainer&) { return std::make_shared<PinAttemptLimiter>(); }};

inline const Provider<StaffSessionNotifier> staffSessionProvider{
    "staffSessionProvider", [](ProviderContainer& container) {
        return std::make_shared<StaffSessionNotifier>(container.read(staffRepositoryProvider),
                                                      container.shared(pinAttemptLimiterProvider));
    }};

inline const Provider<ApprovalService> approvalServiceProvider{
    "approvalServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<ApprovalService>(container.read(staffRepositoryProvider),
                                                 container.read(staffSessionProvider),
                                                 container.shared(pinAttemptLimiterProvider));
    }};

// The host's audio plug-in, installed by the root; without it sounds fall back to nothing.
inline const Provider<AudioPlayback> audioPlaybackProvider{
    "audioPlaybackProvider", [](ProviderContainer&) { return std::shared_ptr<AudioPlayback>(); }};

inline const Provider<AlertSoundPlayer> alertPlayerProvider{
    "alertPlayerProvider", [](ProviderContainer& container) {
        return std::make_shared<AlertSoundPlayer>(container.shared(audioPlaybackProvider));
    }};

inline const Provider<ShellEvents> shellEventsProvider{
    "shellEventsProvider", [](ProviderContainer&) { return std::make_shared<ShellEvents>(); }};

// The background services of the signed-in shell. Each subsystem's own work replaces its
// stand-in here when it is built.
#define BREVANO_BACKGROUND_SERVICE(name)                                                                     \
    inline const Provider<BackgroundService> name{                                                           \
        #name, [](ProviderContainer&) -> std::shared_ptr<BackgroundService> {                                \
            return std::make_shared<NotBuiltService>();                                                      \
        }};
// The print-job queue on the main register or an unpaired device.
BREVANO_BACKGROUND_SERVICE(printQueueStarterProvider)
// Cloud link, cloud sync, relay mailbox and realtime channel when the cloud is configured.
BREVANO_BACKGROUND_SERVICE(cloudServicesStarterProvider)
// The removal of the vendor panel's test data every 30 s on the main register.
BREVANO_BACKGROUND_SERVICE(testDataPurgeStarterProvider)
#undef BREVANO_BACKGROUND_SERVICE

// Where the main register's hub listens; the root sets it from its start-up context.
inline const Provider<HubEndpoints> hubEndpointsProvider{
    "hubEndpointsProvider", [](ProviderContainer&) {
        std::shared_ptr<HubEndpoints> endpoints = hubEndpointsFromEnvironment();
        return endpoints ? endpoints : std::make_shared<HubEndpoints>();
    }};

// The main register's hub server and discovery responder, off until the network services
// switch them on.
inline const Provider<HubRuntime> hubRuntimeProvider{
    "hubRuntimeProvider", [](ProviderContainer& container) {
        return std::make_shared<HubRuntime>(container.read(appDatabaseProvider),
                                            container.read(writeContextProvider), HubServer::Services{},
                                            container.read(hubEndpointsProvider));
    }};

// How a paired device reaches its main register.
inline const Provider<ConnectionModeNotifier> connectionModeProvider{
    "connectionModeProvider", [](ProviderContainer& container) {
        return std::make_shared<ConnectionModeNotifier>(container.shared(sharedPreferencesProvider));
    }};

// What the network services are made of in this scope, on the wall clock and the event loop's
// timers (a test puts its own clock in their place).
[[nodiscard]] inline NetworkServices::Parts networkServicesParts(ProviderContainer& container)
{
    NetworkServices::Parts parts;
    parts.hub = container.shared(hubRuntimeProvider);
    parts.database = container.shared(appDatabaseProvider);
    parts.writeContext = container.shared(writeContextProvider);
    parts.prefs = container.shared(sharedPreferencesProvider);
    parts.tokens = container.shared(tokenStoreProvider);
    parts.identity = container.read(deviceIdentityProvider);
    parts.connectionMode = container.shared(connectionModeProvider);
    parts.clock = SystemClock::shared();
    parts.scheduler = QtScheduler::shared();
    if (const std::shared_ptr<HubEndpoints> listen = hubEndpointsFromEnvironment())
        parts.logHubAddress = listen->address;
    return parts;
}

// The hub runtime on the main register, the sync engine on a paired device; the screens that
// show the engine's status or pair the device read it here.
inline const Provider<NetworkServices> networkRuntimeProvider{
    "networkRuntimeProvider", [](ProviderContainer& container) {
        return std::make_shared<NetworkServices>(networkServicesParts(container),
                                                 container.read(deviceSettingsProvider));
    }};

// The same, as the shell and the login page start it.
inline const Provider<BackgroundService> networkServicesProvider{
    "networkServicesProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        return container.shared(networkRuntimeProvider);
    }};

// How a terminal or waiter device pairs with its main register: through the network services,
// which stop the running sync engine before the local data is erased.
inline const Provider<HubPairing> hubPairingProvider{
    "hubPairingProvider", [](ProviderContainer& container) -> std::shared_ptr<HubPairing> {
        return std::make_shared<NetworkHubPairing>(container.shared(networkRuntimeProvider));
    }};

// The paired device's sync engine as the screens see it; null where none runs (the main register,
// an unpaired device).
inline const Provider<SyncStatusFeed> syncStatusFeedProvider{
    "syncStatusFeedProvider", [](ProviderContainer& container) -> std::shared_ptr<SyncStatusFeed> {
        std::shared_ptr<NetworkServices> services = container.shared(networkRuntimeProvider);
        if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::hub ||
            !services->hubConnection())
            return nullptr;
        return std::make_shared<EngineStatusFeed>(std::move(services));
    }};

// The update check at once and every 6 h.
inline const Provider<BackgroundService> updateCheckSchedulerProvider{
    "updateCheckSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        return std::make_shared<UpdateCheckScheduler>(
            [&container]() -> AppUpdater& { return container.read(appUpdaterProvider); },
            container.read(appUpdateNotifierProvider), QtScheduler::shared());
    }};

// The backup check 60 s after start and then hourly, not on waiter devices.
inline const Provider<BackgroundService> autoBackupSchedulerProvider{
    "autoBackupSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        return std::make_shared<AutoBackupScheduler>(
            [&container]() -> BackupService& { return container.read(backupServiceProvider); },
            container.read(deviceSettingsProvider), container.shared(sharedPreferencesProvider),
            SystemClock::shared(), QtScheduler::shared());
    }};

// In the order the shell starts them.
[[nodiscard]] inline QList<const Provider<BackgroundService>*> shellBackgroundServices()
{
    return {&printQueueStarterProvider,    &updateCheckSchedulerProvider, &networkServicesProvider,
            &cloudServicesStarterProvider, &autoBackupSchedulerProvider,  &testDataPurgeStarterProvider};
}
