#pragma once

// The services of one application scope that the screens share, each made on first use from
// the root objects (RootProviders.h). Tests override any of them before the first read.
#include "backoffice/ApprovalService.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/NetworkServices.h"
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
// Cloud link, cloud sync, relay mailbox and realtime channel when the cloud is configured.
BREVANO_BACKGROUND_SERVICE(cloudServicesStarterProvider)
// The backup check 60 s after start and then hourly, not on waiter devices.
BREVANO_BACKGROUND_SERVICE(autoBackupSchedulerProvider)
// The removal of the vendor panel's test data every 30 s on the main register.
BREVANO_BACKGROUND_SERVICE(testDataPurgeStarterProvider)
#undef BREVANO_BACKGROUND_SERVICE

// The hub's HTTP server and discovery responder on the main register, the sync engine on a
// paired device; the screens that show the engine's status or pair the device read it here.
inline const Provider<NetworkServices> networkRuntimeProvider{
    "networkRuntimeProvider", [](ProviderContainer& container) {
        NetworkServices::Parts parts;
        parts.database = container.shared(appDatabaseProvider);
        parts.writeContext = container.shared(writeContextProvider);
        parts.prefs = container.shared(sharedPreferencesProvider);
        parts.tokens = container.shared(tokenStoreProvider);
        parts.identity = container.read(deviceIdentityProvider);
        parts.mode = container.read(deviceSettingsProvider).settings().mode;
        parts.clock = SystemClock::shared();
        parts.scheduler = QtScheduler::shared();
        parts.listen = hubListenAddressFromEnvironment();
        return std::make_shared<NetworkServices>(std::move(parts));
    }};

// The same, as the shell and the login page start it.
inline const Provider<BackgroundService> networkServicesProvider{
    "networkServicesProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        return container.shared(networkRuntimeProvider);
    }};

// In the order the shell starts them.
[[nodiscard]] inline QList<const Provider<BackgroundService>*> shellBackgroundServices()
{
    return {&printQueueStarterProvider,    &updateCheckSchedulerProvider, &networkServicesProvider,
            &cloudServicesStarterProvider, &autoBackupSchedulerProvider,  &testDataPurgeStarterProvider};
}
