#pragma once

// The menu side of the order screen: the search field (a scanner's Enter adds the product of the
// barcode), the category chips and the grid of product tiles.
#include "core/money/MoneyFormatter.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/MenuFilter.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ChipButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class ProductGrid;
class ProductTile;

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
    [[nodiscard]] qsizetype shownCount() const { return m_shown.size(); }
    [[nodiscard]] const Product& shownProduct(qsizetype index) const
    {
        return m_index.products()[m_shown[index]];
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CategoryLook
    {
        QString iconFile;
        std::optional<QColor> color;
    };

    // Tells the grid which part of it the view shows and may show soon.
    void followView();
    void rebuildChips();
    void reindex();
    void refilter();
    void bindTile(ProductTile& tile, int index) const;
    void submitSearch();
    void selectCategory(const std::optional<QString>& id);

    std::function<void(const Product&, bool)> m_onTap;
    MoneyFormatter m_money;
    QList<MenuCategory> m_categories;
    QHash<QString, CategoryLook> m_looks;
    QList<Product> m_products;
    MenuIndex m_index;
    QList<qsizetype> m_shown;
    QHash<QString, QString> m_productNames;
    QHash<QString, QString> m_categoryNames;
    MenuFilter m_filter;
    QLineEdit* m_search;
    QLabel* m_searchError;
    QHBoxLayout* m_chips;
    ChipButton* m_allChip = nullptr;
    QHash<QString, ChipButton*> m_chipOf;
    QScrollArea* m_gridScroll;
    ProductGrid* m_grid;
    QWidget* m_empty;
};
