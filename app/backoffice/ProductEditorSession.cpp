/*
 * Loads what the product editor needs, wraps it in a ProductEditorState and later hands that
 * state's values to the catalog. open() reads everything before the session exists, so a session
 * never shows half-loaded data. save() runs no checks itself and reports a refusal as a value,
 * which fieldOf() can then tie to a field.
 */
#include "backoffice/ProductEditorSession.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"

#include <utility>

QCoro::Task<std::shared_ptr<ProductEditorSession>> ProductEditorSession::open(
    CatalogRepository& catalog,
    TranslationRepository& translations,
    std::optional<Product> product,
    std::optional<QString> initialCategoryId)
{
    QList<MenuCategory> categories = co_await catalog.listCategories();
    QList<ModifierGroup> groups = co_await catalog.listModifierGroups();
    // A null session, not an error: callers test the pointer before using it.
    if (categories.isEmpty())
        co_return std::shared_ptr<ProductEditorSession>();
    NameTranslations stored;
    QList<ProductPortion> portions;
    QStringList linked;
    if (product) {
        // The task is a named local so the temporary QString is gone before the co_await; g++ 12
        // destroys temporaries of a co_await full-expression twice.
        auto loading = translations.loadNameTranslations(QString(translationEntity::product), product->id);
        stored = co_await std::move(loading);
        portions = co_await catalog.portionsOfProduct(product->id);
        linked = co_await catalog.modifierGroupIdsOfProduct(product->id);
    }
    // `product` is moved only here, as the reads above still need its id.
    co_return std::make_shared<ProductEditorSession>(
        catalog, translations,
        ProductEditorState(std::move(product), std::move(categories), std::move(groups),
                           std::move(initialCategoryId), std::move(stored), portions, std::move(linked)));
}

ProductEditorSession::ProductEditorSession(CatalogRepository& catalog,
                                           TranslationRepository& translations,
                                           ProductEditorState state)
    : m_catalog(catalog)
    , m_translations(translations)
    , m_state(std::move(state))
{
}

QCoro::Task<std::optional<UserError>> ProductEditorSession::save()
{
    const std::optional<QString> id =
        m_state.product() ? std::optional<QString>(m_state.product()->id) : std::nullopt;
    // No id means a new product. The id that comes back is not kept, so the state still holds no
    // product after a first save.
    auto saving = m_catalog.saveProduct(m_state.changes(), id, m_state.selectedGroupIds(),
                                        m_state.portionEntries(), m_state.names().translationTexts());
    const Result<QString> saved = co_await std::move(saving);
    if (saved)
        co_return std::nullopt;
    co_return saved.error();
}

std::optional<ProductField> ProductEditorSession::fieldOf(const UserError& error)
{
    return fieldOfRefusal<BackofficeRefusal, ProductField>(
        error, {
                   {BackofficeRefusal::duplicateBarcode, ProductField::barcode},
                   {BackofficeRefusal::categoryDeleted, ProductField::category},
               });
}
