#pragma once

// What the product editor holds while it is open, without its widgets: the chosen category,
// the single price or the portion rows, VAT, barcode, linked groups and the active flag, and
// how they turn into a save. Adding the first portion starts it at the single price, and the
// single-price field comes back with its last value when the last portion is removed.
#include "backoffice/EditableRows.h"
#include "backoffice/PortionEntry.h"
#include "backoffice/ProductListItem.h"
#include "backoffice/TranslatedNameController.h"
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One portion line; its key stays with it when lines above it are removed.
struct PortionRow
{
    int key = 0;
    std::optional<QString> id;
    QString name;
    Money price;
};

// What the product editor's checks refuse: the name (at its language) and blank portion names
// (by the portion's key).
struct ProductChecks
{
    std::optional<NameRefusal> name;
    QHash<int, UserError> portionNames;

    [[nodiscard]] bool passed() const { return !name && portionNames.isEmpty(); }
};

class ProductEditorState
{
public:
    // `product` none for a new product; its category is then `initialCategoryId`, else the
    // first of `categories` (which the caller guarantees is not empty).
    ProductEditorState(std::optional<Product> product,
                       QList<MenuCategory> categories,
                       QList<ModifierGroup> groups,
                       std::optional<QString> initialCategoryId = std::nullopt,
                       NameTranslations translations = {},
                       const QList<ProductPortion>& portions = {},
                       QStringList linkedGroupIds = {});

    [[nodiscard]] const std::optional<Product>& product() const { return m_product; }
    [[nodiscard]] const QList<MenuCategory>& categories() const { return m_categories; }
    [[nodiscard]] const QList<ModifierGroup>& groups() const { return m_groups; }
    [[nodiscard]] TranslatedNameController& names() { return m_names; }
    [[nodiscard]] const TranslatedNameController& names() const { return m_names; }

    [[nodiscard]] const QString& categoryId() const { return m_categoryId; }
    void setCategoryId(const QString& id) { m_categoryId = id; }
    // The category the VAT entry "From category" follows: the chosen one, else the first.
    [[nodiscard]] const MenuCategory& currentCategory() const;

    [[nodiscard]] Money singlePrice() const { return m_singlePrice; }
    void setSinglePrice(Money price) { m_singlePrice = price; }
    [[nodiscard]] bool showsSinglePrice() const { return m_portions.isEmpty(); }

    [[nodiscard]] const std::optional<qint64>& vatRateBp() const { return m_vatRateBp; }
    void setVatRateBp(std::optional<qint64> basisPoints) { m_vatRateBp = basisPoints; }
    [[nodiscard]] const QString& barcode() const { return m_barcode; }
    void setBarcode(const QString& barcode) { m_barcode = barcode; }
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    [[nodiscard]] const QList<PortionRow>& portions() const { return m_portions.rows(); }
    // Appends an empty row (the single price when it is the first) and returns its key.
    int addPortion();
    void removePortion(int key);
    void setPortionName(int key, const QString& name);
    void setPortionPrice(int key, Money price);

    // Selected group ids in the order they were selected.
    [[nodiscard]] const QStringList& selectedGroupIds() const { return m_selectedGroupIds; }
    [[nodiscard]] bool isGroupSelected(const QString& id) const { return m_selectedGroupIds.contains(id); }
    void setGroupSelected(const QString& id, bool selected);

    // The editor's checks: the default-language name and every portion name are required.
    [[nodiscard]] ProductChecks checks() const;
    [[nodiscard]] ProductsCompanion changes() const;
    // The rows in order, names trimmed, blank rows left out.
    [[nodiscard]] QList<PortionEntry> portionEntries() const;

private:
    std::optional<Product> m_product;
    QList<MenuCategory> m_categories;
    QList<ModifierGroup> m_groups;
    TranslatedNameController m_names;
    QString m_categoryId;
    Money m_singlePrice;
    std::optional<qint64> m_vatRateBp;
    QString m_barcode;
    bool m_active = true;
    EditableRows<PortionRow> m_portions;
    QStringList m_selectedGroupIds;
};

// What a product is found by in the products list: its name, a blank, and its barcode.
[[nodiscard]] QString productSearchText(const Product& product);
[[nodiscard]] QString productSearchText(const ProductListItem& product);
