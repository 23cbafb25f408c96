#pragma once

#include "backoffice/ProductListItem.h"
#include "backoffice/ui/CatalogServices.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DelayTimer.h"
#include "data/tables/CategoriesTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class FilterButton;
class ListPage;
template <typename T> class ListPageItems;

// The products of the menu, active and inactive, searchable by name and barcode and filtered by
// category; each row shows its category's colour and icon, the category, the price and the
// active badge. A row opens the product editor, its bin deletes the product. Follows products
// and categories live; the filter lasts as long as the page.
// Keys: "productsScreen", rows "product-<id>", the filter panel's "product-filter-category".
class ProductsScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsScreen(CatalogServices services,
                            QWidget* parent = nullptr,
                            DelayTimerFactory timers = eventLoopDelayTimers());
    ~ProductsScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }
    [[nodiscard]] const std::optional<QString>& appliedCategory() const { return m_appliedCategory; }

private:
    void showProducts();
    // A row for no product yet, built while the menu is read.
    QWidget* buildBlankRow(QWidget* parent);
    QWidget* buildRow(const ProductListItem& product, QWidget* parent);
    // Points a row built by buildRow or buildBlankRow at `product`: a search or a new list reuses
    // the shown rows.
    void showInRow(QWidget* row, const ProductListItem& product);
    QWidget* buildFilterPanel(QWidget* parent);

    CatalogServices m_services;
    ListPage* m_page;
    FilterButton* m_filter;
    std::unique_ptr<ListPageItems<ProductListItem>> m_items;
    std::optional<QList<ProductListItem>> m_products;
    QList<MenuCategory> m_categories;
    QHash<QString, MenuCategory> m_categoryById;
    bool m_categoriesLoaded = false;
    // Made once per list, not once per row.
    std::optional<MoneyFormatter> m_money;
    std::optional<QString> m_appliedCategory;
    std::optional<QString> m_pendingCategory;
};
