#pragma once

// One opening of the modifier-group editor, without its widgets: it reads a stored group's
// translated names and options, holds the edits (ModifierGroupEditorState), checks them, saves
// them in one transaction and names the field a refusal of the save belongs to. The form shows
// the session and calls its save; it decides nothing itself.
#include "backoffice/ModifierGroupEditorState.h"
#include "core/errors/Result.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class CatalogRepository;
class TranslationRepository;

class ModifierGroupEditorSession
{
public:
    // For a stored group, reads its translated names and its options first.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<ModifierGroupEditorSession>>
    open(CatalogRepository& catalog, TranslationRepository& translations, std::optional<ModifierGroup> group);

    ModifierGroupEditorSession(CatalogRepository& catalog,
                               TranslationRepository& translations,
                               ModifierGroupEditorState state);

    [[nodiscard]] ModifierGroupEditorState& state() { return m_state; }
    [[nodiscard]] const ModifierGroupEditorState& state() const { return m_state; }
    // The active languages the name field offers come from here.
    [[nodiscard]] TranslationRepository& translations() const { return m_translations; }

    [[nodiscard]] ModifierGroupChecks check() const { return m_state.checks(); }
    // Writes the group with its options and translated names in one transaction; the catalog's
    // refusal when it refuses (nothing is written then). Only after check() passed.
    [[nodiscard]] QCoro::Task<std::optional<UserError>> save();

    // The field that shows a refusal of save(); none: the form's message line.
    [[nodiscard]] static std::optional<ModifierGroupField> fieldOf(const UserError& error)
    {
        return ModifierGroupEditorState::fieldOf(error);
    }

private:
    CatalogRepository& m_catalog;
    TranslationRepository& m_translations;
    ModifierGroupEditorState m_state;
};
