#pragma once

// Which products the order screen's grid shows. Products of inactive categories never show. A
// search (trimmed, any case) keeps the products whose shown name contains it or whose barcode
// equals it, whatever the selected category; without one, a selected category keeps its own.
// The products keep their order.
#include "data/tables/ProductsTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct MenuFilter
{
    QSet<QString> activeCategoryIds;
    QString search;
    std::optional<QString> categoryId;
};

// The menu prepared for filtering on every keystroke and category switch: the shown products of
// each category and their search keys (shown name and barcode in lower case) are made once, when
// the menu, its names or the active categories change; a filter then answers with positions in
// `products()` without copying a product.
class MenuIndex
{
public:
    MenuIndex() = default;
    // `names`: product id → name in the UI language; others show their stored name.
    MenuIndex(QList<Product> products,
              const QHash<QString, QString>& names,
              const QSet<QString>& activeCategoryIds);

    [[nodiscard]] const QList<Product>& products() const { return m_products; }
    // The positions the filter shows, in menu order (the filter's active categories are the
    // index's own).
    [[nodiscard]] QList<qsizetype> filter(const MenuFilter& filter) const;

private:
    QList<Product> m_products;
    QList<qsizetype> m_active;
    QHash<QString, QList<qsizetype>> m_byCategory;
    QStringList m_names;
    QStringList m_barcodes;
};

[[nodiscard]] QList<Product> filterMenuProducts(const QList<Product>& products,
                                                const MenuFilter& filter,
                                                const QHash<QString, QString>& names);

// What a scanner's Enter adds: the first shown product (any category) whose barcode equals the
// trimmed text; none for an empty text or no match.
[[nodiscard]] std::optional<Product> productForBarcode(const QList<Product>& products,
                                                       const QSet<QString>& activeCategoryIds,
                                                       const QString& text);
