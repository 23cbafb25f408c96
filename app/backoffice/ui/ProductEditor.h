#pragma once

#include "backoffice/ProductEditorState.h"
#include "backoffice/ui/EditorForm.h"
#include "data/tables/ProductsTable.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class ChipButton;
class FormDropDown;
class FormTextField;
class NamePriceLine;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class TranslatedNameField;
class TranslationRepository;

// The product editor's form: name with translations, category, the single price or the
// portions, VAT rate, barcode, modifier groups and the active switch, bound to the editor's
// state. Adding the first portion hides the single price; removing the last brings it back.
// Keys: the name field's, "product-category", "product-price" (a money field), "product-vat",
// "product-barcode", "portion-add", "product-no-portions", the portion lines' ("portion-..."),
// "group-<id>", "product-active".
class ProductForm final : public EditorForm
{
    Q_OBJECT

public:
    ProductForm(ProductEditorState& state, TranslationRepository& translations, QWidget* parent = nullptr);

    bool validate() override;

protected:
    bool showRefusalAtField(const UserError& error) override;

private:
    void showPortions();
    void showVatChoices();

    ProductEditorState& m_state;
    TranslatedNameField* m_name;
    FormDropDown* m_category;
    FormDropDown* m_vat;
    FormTextField* m_barcode;
    QVBoxLayout* m_singlePriceSlot;
    QVBoxLayout* m_portionArea;
    QPointer<QWidget> m_portions;
    QList<NamePriceLine*> m_portionLines;
};

// Opens the product editor over `context` for `product` (none: a new one, in
// `initialCategoryId` when given) and completes when its panel has closed: true when it saved.
// Without any category the category editor opens instead.
QCoro::Task<bool> editProduct(QWidget* context,
                              ProviderContainer& container,
                              std::optional<Product> product,
                              std::optional<QString> initialCategoryId = std::nullopt);
