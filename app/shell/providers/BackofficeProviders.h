#pragma once

// The back office's services: staff and sign-in, approvals, the menu, translations and
// currencies. A file that reads one includes its service's header as well; this header names
// the services only.
#include "shell/ProviderContainer.h"

#include <QLatin1String>
#include <QString>

class ApprovalService;
class CatalogRepository;
class CurrencyService;
class PinAttemptLimiter;
class Preferences;
class StaffRepository;
class StaffSessionNotifier;
class TranslationRepository;

extern const Provider<StaffRepository> staffRepositoryProvider;

// The menu: categories, products with portions, modifier groups.
extern const Provider<CatalogRepository> catalogRepositoryProvider;

extern const Provider<TranslationRepository> translationRepositoryProvider;

// The device preference naming the web server of the central bank's daily rates: the bank's
// public server unless set (a test points it at a local server).
inline const QLatin1String centralBankHostPreference("device.centralBankHost");

[[nodiscard]] QString centralBankHost(const Preferences& prefs);

extern const Provider<CurrencyService> currencyServiceProvider;

// Wrong PINs of sign-in and approval, counted together.
extern const Provider<PinAttemptLimiter> pinAttemptLimiterProvider;

extern const Provider<StaffSessionNotifier> staffSessionProvider;

extern const Provider<ApprovalService> approvalServiceProvider;
