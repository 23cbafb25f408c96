#pragma once

class CatalogRepository;
class ProviderContainer;
class TranslationRepository;

// What the menu's screens and editors (categories, products, modifier groups) use: the menu and
// the names' translations. The page factory reads them from the container; a test may build one
// over its own services.
struct CatalogServices
{
    CatalogRepository& catalog;
    TranslationRepository& translations;

    [[nodiscard]] static CatalogServices from(ProviderContainer& container);
};
