#pragma once

class CatalogRepository;
class PrintingServices;
class ProviderContainer;
class SettingsStore;
class TranslationRepository;

// What the printers and print routes screens, their cards and editors use: the printing
// services, the branch's settings (the bill printer), the menu's categories for routes, and the
// languages a printer may print in. The page factory reads them from the container; a test may
// build one over its own services.
struct PrintingScreenServices
{
    PrintingServices& printing;
    SettingsStore& settings;
    CatalogRepository& catalog;
    TranslationRepository& translations;

    [[nodiscard]] static PrintingScreenServices from(ProviderContainer& container);
};
