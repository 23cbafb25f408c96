#pragma once

#include "backoffice/CategoryEditorState.h"
#include "backoffice/ui/CatalogServices.h"
#include "data/tables/CategoriesTable.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class FormDropDown;
class QToolButton;
class TranslatedNameField;
class TranslationRepository;

// The category editor's form: the name with its translations, the VAT rate, the colour, the
// icon and the active switch, bound to the editor's state.
// Keys: the name field's, "category-vat", "swatch-<colour>", "category-icon-<key>",
// "category-active".
class CategoryForm final : public EditorForm
{
    Q_OBJECT

public:
    CategoryForm(CategoryEditorState& state, TranslationRepository& translations, QWidget* parent = nullptr);

protected:
    bool showChecks() override;

private:
    void showIconChoice();

    CategoryEditorState& m_state;
    TranslatedNameField* m_name;
    QHash<QString, QToolButton*> m_iconButtons;
};

// Opens the category editor over `context` for `category` (none: a new one) and completes when
// its panel has closed: true when it saved. A save is shown with the notice "Saved" while
// `context` is still shown; a context gone before the translations are read opens nothing.
QCoro::Task<bool> editCategory(QWidget* context,
                               CatalogServices services,
                               std::optional<MenuCategory> category);
