#pragma once

// One opening of the category editor, without its widgets: it reads a stored category's
// translated names, holds the edits (CategoryEditorState), checks them and saves them in one
// transaction. The form shows the session and calls its save; it decides nothing itself.
#include "backoffice/CategoryEditorState.h"
#include "core/errors/Result.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class CatalogRepository;
class TranslationRepository;

class CategoryEditorSession
{
public:
    // For a stored category, reads its translated names first.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<CategoryEditorSession>> open(
        CatalogRepository& catalog,
        TranslationRepository& translations,
        std::optional<MenuCategory> category);

    CategoryEditorSession(CatalogRepository& catalog,
                          TranslationRepository& translations,
                          CategoryEditorState state);

    [[nodiscard]] CategoryEditorState& state() { return m_state; }
    [[nodiscard]] const CategoryEditorState& state() const { return m_state; }
    // The active languages the name field offers come from here.
    [[nodiscard]] TranslationRepository& translations() const { return m_translations; }

    [[nodiscard]] std::optional<NameRefusal> check() const { return m_state.checks(); }
    // Writes the category with its translated names in one transaction; the catalog's refusal
    // when it refuses (nothing is written then). Only after check() passed.
    [[nodiscard]] QCoro::Task<std::optional<UserError>> save();

private:
    CatalogRepository& m_catalog;
    TranslationRepository& m_translations;
    CategoryEditorState m_state;
};
