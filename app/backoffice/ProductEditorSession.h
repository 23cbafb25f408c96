#pragma once

// One opening of the product editor, without its widgets: it reads what the editor shows, holds
// the edits (ProductEditorState), checks them, saves them in one transaction and names the field
// a refusal of the save belongs to. The form shows the session and calls its save; it decides
// nothing itself.
#include "backoffice/ProductEditorState.h"
#include "core/errors/Result.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class CatalogRepository;
class TranslationRepository;

// The fields a refusal of the save can belong to.
enum class ProductField
{
    name,
    category,
    barcode,
};

class ProductEditorSession
{
public:
    // Reads the categories and modifier groups and, for a stored product, its translations,
    // portions and linked groups. None while the menu has no category (a product needs one).
    [[nodiscard]] static QCoro::Task<std::shared_ptr<ProductEditorSession>> open(
        CatalogRepository& catalog,
        TranslationRepository& translations,
        std::optional<Product> product,
        std::optional<QString> initialCategoryId = std::nullopt);

    ProductEditorSession(CatalogRepository& catalog,
                         TranslationRepository& translations,
                         ProductEditorState state);

    [[nodiscard]] ProductEditorState& state() { return m_state; }
    [[nodiscard]] const ProductEditorState& state() const { return m_state; }
    // The active languages the name field offers come from here.
    [[nodiscard]] TranslationRepository& translations() const { return m_translations; }

    [[nodiscard]] ProductChecks check() const { return m_state.checks(); }
    // Writes the product with its portions, groups and translated names in one transaction; the
    // catalog's refusal when it refuses (nothing is written then). Only after check() passed.
    [[nodiscard]] QCoro::Task<std::optional<UserError>> save();

    // The field that shows a refusal of save(); none: the form's message line.
    [[nodiscard]] static std::optional<ProductField> fieldOf(const UserError& error);

private:
    CatalogRepository& m_catalog;
    TranslationRepository& m_translations;
    ProductEditorState m_state;
};
