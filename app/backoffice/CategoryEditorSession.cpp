/*
 * Carries one category edit from the stored row to the write. open() collects the translations and
 * builds the state, and save() turns that state into one call to the catalog, which does the
 * writing. The session only refers to both repositories, so they must outlive it.
 */
#include "backoffice/CategoryEditorSession.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"

#include <utility>

QCoro::Task<std::shared_ptr<CategoryEditorSession>> CategoryEditorSession::open(
    CatalogRepository& catalog,
    TranslationRepository& translations,
    std::optional<MenuCategory> category)
{
    NameTranslations stored;
    if (category) {
        auto loading = translations.loadNameTranslations(QString(translationEntity::category), category->id);
        stored = co_await std::move(loading);
    }
    co_return std::make_shared<CategoryEditorSession>(
        catalog, translations, CategoryEditorState(std::move(category), std::move(stored)));
}

CategoryEditorSession::CategoryEditorSession(CatalogRepository& catalog,
                                             TranslationRepository& translations,
                                             CategoryEditorState state)
    : m_catalog(catalog)
    , m_translations(translations)
    , m_state(std::move(state))
{
}

QCoro::Task<std::optional<UserError>> CategoryEditorSession::save()
{
    const std::optional<QString> id =
        m_state.category() ? std::optional<QString>(m_state.category()->id) : std::nullopt;
    // The changes and names are gathered before the wait, so edits made while it runs are not in
    // this write.
    auto saving = m_catalog.saveCategory(m_state.changes(), id, m_state.names().translationTexts());
    const Result<QString> saved = co_await std::move(saving);
    // An empty result means success here, the reverse of Result.
    if (saved)
        co_return std::nullopt;
    co_return saved.error();
}
