#pragma once

#include "backoffice/ProductEditorSession.h"
#include "backoffice/ui/CatalogServices.h"
#include "data/tables/ProductsTable.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class ChipButton;
class FormDropDown;
class FormTextField;
class NamePriceLine;
class QLabel;
class QVBoxLayout;
class TranslatedNameField;

// The product editor's form: name with translations, category, the single price or the
// portions, VAT rate, barcode, modifier groups and the active switch, bound to the editor's
// session. Adding the first portion hides the single price; removing the last brings it back.
// Keys: the name field's, "product-category", "product-price" (a money field), "product-vat",
// "product-barcode", "portion-add", "product-no-portions", the portion lines' ("portion-..."),
// "group-<id>", "product-active".
class ProductForm final : public EditorForm
{
    Q_OBJECT

public:
    explicit ProductForm(ProductEditorSession& session, QWidget* parent = nullptr);

protected:
    bool showChecks() override;
    [[nodiscard]] FormField* fieldFor(const UserError& error) override;

private:
    void showPortions();
    void showVatChoices();

    ProductEditorSession& m_session;
    ProductEditorState& m_state;
    TranslatedNameField* m_name;
    FormDropDown* m_category;
    FormDropDown* m_vat;
    FormTextField* m_barcode;
    QVBoxLayout* m_singlePriceSlot;
    QVBoxLayout* m_portionArea;
    QPointer<QWidget> m_portions;
    QHash<int, NamePriceLine*> m_portionLines;
};

// Opens the product editor over `context` for `product` (none: a new one, in
// `initialCategoryId` when given) and completes when its panel has closed: true when it saved.
// Without any category the category editor opens instead.
QCoro::Task<bool> editProduct(QWidget* context,
                              CatalogServices services,
                              std::optional<Product> product,
                              std::optional<QString> initialCategoryId = std::nullopt);
