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

#include <optional>

struct MenuFilter
{
    QSet<QString> activeCategoryIds;
    QString search;
    std::optional<QString> categoryId;
};

// `names`: product id → name in the UI language; others show their stored name.
[[nodiscard]] QList<Product> filterMenuProducts(const QList<Product>& products,
                                                const MenuFilter& filter,
                                                const QHash<QString, QString>& names);

// What a scanner's Enter adds: the first shown product (any category) whose barcode equals the
// trimmed text; none for an empty text or no match.
[[nodiscard]] std::optional<Product> productForBarcode(const QList<Product>& products,
                                                       const QSet<QString>& activeCategoryIds,
                                                       const QString& text);
