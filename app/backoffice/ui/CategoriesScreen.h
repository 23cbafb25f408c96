#pragma once

#include "backoffice/ui/CatalogServices.h"
#include "core/time/DelayTimer.h"
#include "data/tables/CategoriesTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ListPage;
template <typename T> class ListPageItems;

// The menu categories, active and inactive, searchable by name, each with its colour and icon,
// its product count and VAT rate; a row opens the category editor, its bin deletes the category
// unless products still use it. Follows the categories and product counts live.
// Keys: "categoriesScreen", rows "category-<id>".
class CategoriesScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit CategoriesScreen(CatalogServices services,
                              QWidget* parent = nullptr,
                              DelayTimerFactory timers = eventLoopDelayTimers());
    ~CategoriesScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    void showCategories();
    QWidget* buildRow(const MenuCategory& category, QWidget* parent);

    CatalogServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<MenuCategory>> m_items;
    std::optional<QList<MenuCategory>> m_categories;
    // Both lists are shown together: a row never says "No products" before the counts are in.
    std::optional<QHash<QString, int>> m_productCounts;
};

// "No products", "1 product", "<n> products" in the UI language.
[[nodiscard]] QString productCountText(int count, bool turkish);
