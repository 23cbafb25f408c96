#include "pos/MenuFilter.h"

QList<Product> filterMenuProducts(const QList<Product>& products,
                                  const MenuFilter& filter,
                                  const QHash<QString, QString>& names)
{
    const QString search = filter.search.trimmed().toLower();
    QList<Product> shown;
    for (const Product& product : products) {
        if (!filter.activeCategoryIds.contains(product.categoryId))
            continue;
        if (!search.isEmpty()) {
            const QString name = names.value(product.id, product.name).toLower();
            const bool barcode = product.barcode && product.barcode->trimmed().toLower() == search;
            if (!name.contains(search) && !barcode)
                continue;
        } else if (filter.categoryId && product.categoryId != *filter.categoryId) {
            continue;
        }
        shown.append(product);
    }
    return shown;
}

std::optional<Product> productForBarcode(const QList<Product>& products,
                                         const QSet<QString>& activeCategoryIds,
                                         const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    for (const Product& product : products) {
        if (activeCategoryIds.contains(product.categoryId) && product.barcode && *product.barcode == code)
            return product;
    }
    return std::nullopt;
}
