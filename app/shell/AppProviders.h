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
#include "core/time/SystemClock.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ExchangeRateSchedulerHost.h"
#include "shell/RootProviders.h"
#include "shell/ShellEvents.h"
#include "sync/SyncWriteContext.h"

inline const Provider<DeviceSettingsNotifier> deviceSettingsProvider{
    "deviceSettingsProvider", [](ProviderContainer& container) {
        return std::make_shared<DeviceSettingsNotifier>(container.shared(sharedPreferencesProvider));
    }};

// The device's write path: "CLOUD" on the main register, "HUB" elsewhere.
inline const Provider<SyncWriteContext> writeContextProvider{
    "writeContextProvider", [](ProviderContainer& container) {
        return std::make_shared<SyncWriteContext>(
            container.read(appDatabaseProvider), container.read(deviceIdentityProvider),
            SyncWriteContext::outboxTargetFor(container.read(deviceSettingsProvider).settings().mode));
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
// The update check at once and every 6 h.
BREVANO_BACKGROUND_SERVICE(updateCheckSchedulerProvider)
// The hub's HTTP server and discovery responder on the main register, the sync loop elsewhere;
// the login page keeps it running too.
BREVANO_BACKGROUND_SERVICE(networkServicesProvider)
// Cloud link, cloud sync, relay mailbox and realtime channel when the cloud is configured.
BREVANO_BACKGROUND_SERVICE(cloudServicesStarterProvider)
// The backup check 60 s after start and then hourly, not on waiter devices.
BREVANO_BACKGROUND_SERVICE(autoBackupSchedulerProvider)
// The removal of the vendor panel's test data every 30 s on the main register.
BREVANO_BACKGROUND_SERVICE(testDataPurgeStarterProvider)
#undef BREVANO_BACKGROUND_SERVICE

// In the order the shell starts them.
[[nodiscard]] inline QList<const Provider<BackgroundService>*> shellBackgroundServices()
{
    return {&printQueueStarterProvider,    &updateCheckSchedulerProvider, &networkServicesProvider,
            &cloudServicesStarterProvider, &autoBackupSchedulerProvider,  &testDataPurgeStarterProvider};
}
