#pragma once

// The menu side of the order screen: the search field (a scanner's Enter adds the product of the
// barcode), the category chips and the grid of product tiles.
#include "core/money/MoneyFormatter.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/MenuFilter.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class ProductGrid;

class MenuPanel final : public QWidget
{
    Q_OBJECT

public:
    // `onTap` gets the product and whether it was a long press.
    MenuPanel(std::function<void(const Product&, bool)> onTap, QWidget* parent = nullptr);

    void setCategories(const QList<MenuCategory>& categories);
    void setProducts(const QList<Product>& products);
    // Id → name in the UI language, of products and of categories.
    void setNames(const QHash<QString, QString>& products, const QHash<QString, QString>& categories);

    [[nodiscard]] QLineEdit* searchField() const { return m_search; }
    [[nodiscard]] const QList<Product>& shownProducts() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Has the tiles made down to one view below the visible part.
    void followView();
    void rebuildChips();
    void rebuildGrid();
    void submitSearch();
    void selectCategory(const std::optional<QString>& id);

    std::function<void(const Product&, bool)> m_onTap;
    MoneyFormatter m_money;
    QList<MenuCategory> m_categories;
    QList<Product> m_products;
    QList<Product> m_shown;
    QHash<QString, QString> m_productNames;
    QHash<QString, QString> m_categoryNames;
    MenuFilter m_filter;
    QLineEdit* m_search;
    QLabel* m_searchError;
    QHBoxLayout* m_chips;
    QScrollArea* m_gridScroll;
    ProductGrid* m_grid;
};
