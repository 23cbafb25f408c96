/*
 * Wires the services of one application scope: each provider pairs its name with a factory that
 * fetches what it needs from the container, so reading one service builds those beneath it. The
 * database and the write context sit under the repositories, the settings store, the currency
 * service and the hub. The network services are one object reached through several providers, as a
 * background service, for pairing and for sync status. Factories refer to other providers only
 * when they run, so the order in which these globals are initialised does not matter as long as no
 * container is read before main.
 */
#include "shell/AppProviders.h"

#include "shell/providers/PrintingProviders.h"
#include "sync/cloud/CloudLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The factories live here, built once, rather than in every screen that reads a service.

const Provider<DeviceSettingsNotifier> deviceSettingsProvider{
    "deviceSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<DeviceSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

const Provider<DesktopPlatform> desktopPlatformProvider{
    "desktopPlatformProvider", [](ProviderContainer&) { return std::make_shared<DesktopPlatform>(nullptr); }};

const Provider<KioskSettingsNotifier> kioskSettingsProvider{
    "kioskSettingsProvider", [](ProviderContainer& container) {
        // Takes the platform object from the container, so an override of desktopPlatformProvider
        // must be in place before the kiosk settings are first read.
        return std::make_shared<KioskSettingsNotifier>(container.shared(sharedPreferencesProvider),
                                                       container.shared(desktopPlatformProvider));
    }};

const Provider<AlertSettingsNotifier> alertSoundSettingsProvider{
    "alertSoundSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<AlertSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

const Provider<QString> backupsFolderProvider{
    "backupsFolderProvider", [](ProviderContainer& container) {
        // The folder follows the database that is actually open: "/data/brevano.sqlite" gives
        // "/data/backups". A scope on another database file therefore keeps its backups beside
        // that file, whatever the standard application folder is.
        const QString folder = QFileInfo(container.read(appDatabaseProvider).filePath()).absolutePath();
        return std::make_shared<QString>(QDir(folder).filePath(QStringLiteral("backups")));
    }};

const Provider<BackupService> backupServiceProvider{
    "backupServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<BackupService>(
            container.read(appDatabaseProvider), container.read(backupsFolderProvider),
            container.shared(sharedPreferencesProvider), SystemClock::shared());
    }};

const Provider<AppUpdateNotifier> appUpdateNotifierProvider{
    "appUpdateNotifierProvider", [](ProviderContainer&) { return std::make_shared<AppUpdateNotifier>(); }};

const Provider<AppUpdater> appUpdaterProvider{
    "appUpdaterProvider", [](ProviderContainer& container) {
        // The options are filled when the updater is built, so a later change of "cloud.url" does
        // not alter the ones passed here. An absent preference becomes an empty base URL.
        AppUpdater::Options options;
        options.baseUrl = container.read(sharedPreferencesProvider)
                              .stringValue(QStringLiteral("cloud.url"))
                              .value_or(QString());
        // The application version must be set on QCoreApplication before the updater is first
        // read, since the running build number is derived from it here.
        options.currentBuild = AppUpdater::buildNumberFrom(QCoreApplication::applicationVersion());
        return std::make_shared<AppUpdater>(std::move(options));
    }};

const Provider<SyncWriteContext> writeContextProvider{
    "writeContextProvider", [](ProviderContainer& container) {
        DeviceSettingsNotifier& device = container.read(deviceSettingsProvider);
        // The constructor gets the target for the current mode; the connection below covers
        // changes after that. Both go through outboxTargetFor, so the mapping from mode to target
        // stays in one place.
        auto context = std::make_shared<SyncWriteContext>(
            container.read(appDatabaseProvider), container.read(deviceIdentityProvider),
            SyncWriteContext::outboxTargetFor(device.settings().mode));
        // The notifier is both sender and context object, so the connection ends with it and the
        // captured reference can't outlive it. The context is held weakly: a shared pointer in the
        // lambda would keep it alive as long as the notifier. Once the context is gone, lock()
        // gives null and a mode change does nothing.
        QObject::connect(&device, &DeviceSettingsNotifier::deviceModeChanged, &device,
                         [&device, weak = std::weak_ptr<SyncWriteContext>(context)] {
                             if (const std::shared_ptr<SyncWriteContext> held = weak.lock())
                                 held->setOutboxTarget(
                                     SyncWriteContext::outboxTargetFor(device.settings().mode));
                         });
        return context;
    }};

const Provider<SettingsStore> settingsStoreProvider{
    "settingsStoreProvider", [](ProviderContainer& container) {
        // Uses the scope's one write context, as the repositories below do, so a change of device
        // mode redirects the writes of all of them together. A context of its own would miss that
        // change unless it were connected too.
        return std::make_shared<SettingsStore>(container.read(appDatabaseProvider),
                                               container.read(writeContextProvider));
    }};

const Provider<StaffRepository> staffRepositoryProvider{
    "staffRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<StaffRepository>(container.read(appDatabaseProvider),
                                                 container.read(writeContextProvider));
    }};

const Provider<CatalogRepository> catalogRepositoryProvider{
    "catalogRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<CatalogRepository>(container.read(appDatabaseProvider),
                                                   container.read(writeContextProvider));
    }};

const Provider<TranslationRepository> translationRepositoryProvider{
    "translationRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<TranslationRepository>(container.read(appDatabaseProvider),
                                                       container.read(writeContextProvider));
    }};

QString centralBankHost(const Preferences& prefs)
{
    // A host of spaces alone counts as unset and gives the default; otherwise surrounding spaces
    // are dropped, so " localhost " becomes "localhost".
    const std::optional<QString> host = prefs.stringValue(centralBankHostPreference);
    return host && !host->trimmed().isEmpty() ? host->trimmed() : QString(defaultCentralBankHost);
}

const Provider<CurrencyService> currencyServiceProvider{
    "currencyServiceProvider", [](ProviderContainer& container) {
        // The feed address is worked out here, when the service is built, from the host preference
        // at that moment.
        return std::make_shared<CurrencyService>(
            container.read(appDatabaseProvider), container.read(writeContextProvider),
            centralBankFeedUri(centralBankHost(container.read(sharedPreferencesProvider))),
            SystemClock::shared());
    }};

const Provider<ExchangeRateSchedulerHost> exchangeRateSchedulerProvider{
    "exchangeRateSchedulerProvider", [](ProviderContainer& container) {
        return std::make_shared<ExchangeRateSchedulerHost>(container.read(deviceSettingsProvider),
                                                           container.read(currencyServiceProvider));
    }};

// One instance goes to both the staff session and the approval service. Giving each its own would
// split the count, and wrong PINs entered in one place would no longer count in the other.
const Provider<PinAttemptLimiter> pinAttemptLimiterProvider{
    "pinAttemptLimiterProvider", [](ProviderContainer&) { return std::make_shared<PinAttemptLimiter>(); }};

const Provider<StaffSessionNotifier> staffSessionProvider{
    "staffSessionProvider", [](ProviderContainer& container) {
        return std::make_shared<StaffSessionNotifier>(container.read(staffRepositoryProvider),
                                                      container.shared(pinAttemptLimiterProvider));
    }};

const Provider<ApprovalService> approvalServiceProvider{
    "approvalServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<ApprovalService>(container.read(staffRepositoryProvider),
                                                 container.read(staffSessionProvider),
                                                 container.shared(pinAttemptLimiterProvider));
    }};

// Holds a null pointer until it is overridden, so users fetch it with shared() and must accept
// null; a reference from read() would have nothing to refer to.
const Provider<AudioPlayback> audioPlaybackProvider{
    "audioPlaybackProvider", [](ProviderContainer&) { return std::shared_ptr<AudioPlayback>(); }};

const Provider<AlertSoundPlayer> alertPlayerProvider{"alertPlayerProvider", [](ProviderContainer& container) {
                                                         // The timer factory is left at its default, the
                                                         // event loop's timers. A null playback is passed on
                                                         // as it is, and the player then takes its fallback
                                                         // path for each sound.
                                                         return std::make_shared<AlertSoundPlayer>(
                                                             container.shared(audioPlaybackProvider));
                                                     }};

const Provider<ShellEvents> shellEventsProvider{
    "shellEventsProvider", [](ProviderContainer&) { return std::make_shared<ShellEvents>(); }};

const Provider<HubEndpoints> hubEndpointsProvider{
    "hubEndpointsProvider", [](ProviderContainer&) {
        std::shared_ptr<HubEndpoints> endpoints = hubEndpointsFromEnvironment();
        // Endpoints from the environment win; otherwise a default-constructed set is used. The
        // result is never null, which the hub runtime relies on when it reads this provider by
        // reference.
        return endpoints ? endpoints : std::make_shared<HubEndpoints>();
    }};

const Provider<HubRuntime> hubRuntimeProvider{
    "hubRuntimeProvider", [](ProviderContainer& container) {
        HubServer::Services services;
        // Shares the scope's print handler with the hub instead of making a second one, so jobs
        // arriving through the hub reach the same object that other users of that provider get.
        services.printHandler = container.shared(printJobHandlerProvider);
        // Reads the cloud settings at each call: "/cloud/link" works once the cloud is set up.
        services.cloudLink = std::make_shared<CloudLink>(container.read(sharedPreferencesProvider),
                                                         container.read(tokenStoreProvider));
        // The services are moved into the runtime, so they must be completely filled in before
        // this point.
        return std::make_shared<HubRuntime>(container.read(appDatabaseProvider),
                                            container.read(writeContextProvider), std::move(services),
                                            container.read(hubEndpointsProvider));
    }};

const Provider<ConnectionModeNotifier> connectionModeProvider{
    "connectionModeProvider", [](ProviderContainer& container) {
        return std::make_shared<ConnectionModeNotifier>(container.shared(sharedPreferencesProvider));
    }};

// Gathers the parts apart from the provider, so a caller can replace some, such as the clock or
// the scheduler, before building its own NetworkServices. Most parts are shared pointers, which
// keep those services alive as long as the parts are held.
NetworkServices::Parts networkServicesParts(ProviderContainer& container)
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
    // Asks the environment directly and not hubEndpointsProvider: an override of that provider
    // does not change this address. With nothing in the environment the field keeps its initial
    // value.
    if (const std::shared_ptr<HubEndpoints> listen = hubEndpointsFromEnvironment())
        parts.logHubAddress = listen->address;
    return parts;
}

const Provider<NetworkServices> networkRuntimeProvider{
    "networkRuntimeProvider", [](ProviderContainer& container) {
        // The one place in this scope's wiring that constructs NetworkServices. The providers
        // below must go through networkRuntimeProvider, or starting, pairing and status would act
        // on different objects.
        return std::make_shared<NetworkServices>(networkServicesParts(container),
                                                 container.read(deviceSettingsProvider));
    }};

const Provider<BackgroundService> networkServicesProvider{
    "networkServicesProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // Returns the runtime itself under its base type, so starting this service starts the very
        // object that pairing and the status feed use.
        return container.shared(networkRuntimeProvider);
    }};

const Provider<HubPairing> hubPairingProvider{
    "hubPairingProvider", [](ProviderContainer& container) -> std::shared_ptr<HubPairing> {
        return std::make_shared<NetworkHubPairing>(container.shared(networkRuntimeProvider));
    }};

const Provider<SyncStatusFeed> syncStatusFeedProvider{
    "syncStatusFeedProvider", [](ProviderContainer& container) -> std::shared_ptr<SyncStatusFeed> {
        // Reading the feed builds the network services even when the answer is null. The mode is
        // tested first, so a main register gets null without its hub connection being asked for;
        // another device gets null while it has no connection. The choice is made when the factory
        // runs, and callers must handle null.
        std::shared_ptr<NetworkServices> services = container.shared(networkRuntimeProvider);
        if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::hub ||
            !services->hubConnection())
            return nullptr;
        return std::make_shared<EngineStatusFeed>(std::move(services));
    }};

const Provider<BackgroundService> updateCheckSchedulerProvider{
    "updateCheckSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // The updater is fetched through a function, so it is not built until the scheduler first
        // asks for it. The lambda holds the container by reference, which must therefore outlive
        // the scheduler.
        return std::make_shared<UpdateCheckScheduler>(
            [&container]() -> AppUpdater& { return container.read(appUpdaterProvider); },
            container.read(appUpdateNotifierProvider), QtScheduler::shared());
    }};

const Provider<BackgroundService> autoBackupSchedulerProvider{
    "autoBackupSchedulerProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // The backup service is also fetched on demand, under the same rule that the container
        // must outlive the scheduler. Device settings and preferences, by contrast, are taken from
        // the container right away.
        return std::make_shared<AutoBackupScheduler>(
            [&container]() -> BackupService& { return container.read(backupServiceProvider); },
            container.read(deviceSettingsProvider), container.shared(sharedPreferencesProvider),
            SystemClock::shared(), QtScheduler::shared());
    }};

// Lists the addresses of global providers, not services: calling this builds nothing, and a
// service comes into being when the shell reads its provider. The exchange-rate scheduler is
// absent because the app view starts it. Keep the order when adding an entry, since the shell
// starts them in sequence.
QList<const Provider<BackgroundService>*> shellBackgroundServices()
{
    return {&printQueueStarterProvider,    &updateCheckSchedulerProvider, &networkServicesProvider,
            &cloudServicesStarterProvider, &autoBackupSchedulerProvider,  &testDataPurgeStarterProvider};
}
