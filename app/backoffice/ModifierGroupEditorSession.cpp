/*
 * Loads a modifier group for editing and writes it back. open() awaits both reads before it builds
 * the session, so a caller gets one whose state is complete. save() later collects the edits from
 * that state and passes them to the catalog in a single call.
 */
#include "backoffice/ModifierGroupEditorSession.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"

#include <utility>

QCoro::Task<std::shared_ptr<ModifierGroupEditorSession>> ModifierGroupEditorSession::open(
    CatalogRepository& catalog,
    TranslationRepository& translations,
    std::optional<ModifierGroup> group)
{
    NameTranslations stored;
    QList<Modifier> options;
    // Without a group both containers stay empty and the state starts as a new group.
    if (group) {
        auto loading =
            translations.loadNameTranslations(QString(translationEntity::modifierGroup), group->id);
        stored = co_await std::move(loading);
        auto reading = catalog.modifiersOfGroup(group->id);
        options = co_await std::move(reading);
    }
    // The group is moved only here because both reads above need its id.
    co_return std::make_shared<ModifierGroupEditorSession>(
        catalog, translations, ModifierGroupEditorState(std::move(group), std::move(stored), options));
}

// Both repositories are kept as references, so they must outlive the session.
ModifierGroupEditorSession::ModifierGroupEditorSession(CatalogRepository& catalog,
                                                       TranslationRepository& translations,
                                                       ModifierGroupEditorState state)
    : m_catalog(catalog)
    , m_translations(translations)
    , m_state(std::move(state))
{
}

QCoro::Task<std::optional<UserError>> ModifierGroupEditorSession::save()
{
    const std::optional<QString> id =
        m_state.group() ? std::optional<QString>(m_state.group()->id) : std::nullopt;
    auto saving = m_catalog.saveModifierGroup(m_state.changes(), id, m_state.optionEntries(),
                                              m_state.names().translationTexts());
    const Result<QString> saved = co_await std::move(saving);
    // The returned id is dropped; nullopt means success to the caller.
    if (saved)
        co_return std::nullopt;
    co_return saved.error();
}
