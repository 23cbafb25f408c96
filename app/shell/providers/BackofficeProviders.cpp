/*
 * Defines how the staff, catalogue, translation, currency, PIN and approval services are built
 * from a container. Each factory asks the container for what it needs, so reading one provider
 * pulls in those it depends on: approvals bring in the staff session, which brings in the staff
 * repository. The repositories all take the same database and write context. Sign-in and approval
 * also take the one PIN limiter.
 */
#include "shell/providers/BackofficeProviders.h"

#include "backoffice/ApprovalService.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/CentralBankFeed.h"
#include "backoffice/CurrencyService.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/TranslationRepository.h"
#include "core/config/Preferences.h"
#include "core/time/SystemClock.h"
#include "shell/RootProviders.h"
#include "shell/providers/SyncProviders.h"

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
    // A value of blanks counts as unset, and blanks around a real one are dropped: " rates.local "
    // gives "rates.local", while "   " gives the default host.
    const std::optional<QString> host = prefs.stringValue(centralBankHostPreference);
    return host && !host->trimmed().isEmpty() ? host->trimmed() : QString(defaultCentralBankHost);
}

const Provider<CurrencyService> currencyServiceProvider{
    "currencyServiceProvider", [](ProviderContainer& container) {
        // The feed address is worked out here, from the host preference as it stands while the
        // service is being built; the service receives the finished address and not the
        // preferences.
        return std::make_shared<CurrencyService>(
            container.read(appDatabaseProvider), container.read(writeContextProvider),
            centralBankFeedUri(centralBankHost(container.read(sharedPreferencesProvider))),
            SystemClock::shared());
    }};

const Provider<PinAttemptLimiter> pinAttemptLimiterProvider{
    "pinAttemptLimiterProvider", [](ProviderContainer&) { return std::make_shared<PinAttemptLimiter>(); }};

const Provider<StaffSessionNotifier> staffSessionProvider{
    "staffSessionProvider", [](ProviderContainer& container) {
        return std::make_shared<StaffSessionNotifier>(container.read(staffRepositoryProvider),
                                                      container.shared(pinAttemptLimiterProvider));
    }};

const Provider<ApprovalService> approvalServiceProvider{
    "approvalServiceProvider", [](ProviderContainer& container) {
        // The limiter must come from the same provider as in staffSessionProvider; a separate
        // instance here would give approvals their own count of wrong PINs.
        return std::make_shared<ApprovalService>(container.read(staffRepositoryProvider),
                                                 container.read(staffSessionProvider),
                                                 container.shared(pinAttemptLimiterProvider));
    }};
