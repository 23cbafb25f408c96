/*
 * Answers which products match a category, a typed search or a scanned barcode. MenuIndex does the
 * grouping and lower-casing once and then works in positions into its product list, which
 * filterMenuProducts turns back into products. productForBarcode walks the given list directly,
 * without an index.
 */
#include "pos/MenuFilter.h"

#include <utility>

MenuIndex::MenuIndex(QList<Product> products,
                     const QHash<QString, QString>& names,
                     const QSet<QString>& activeCategoryIds)
    : m_products(std::move(products))
{
    // Both lists are as long as the product list, so one position serves all three. Entries of
    // inactive categories stay empty and are not read, since filter takes its positions from
    // m_active.
    m_names.resize(m_products.size());
    m_barcodes.resize(m_products.size());
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        // Read through a const list: the products are shared with the caller, and a write access
        // would copy all of them.
        const Product& product = std::as_const(m_products)[i];
        if (!activeCategoryIds.contains(product.categoryId))
            continue;
        m_active.append(i);
        m_byCategory[product.categoryId].append(i);
        m_names[i] = names.value(product.id, product.name).toLower();
        if (product.barcode)
            m_barcodes[i] = product.barcode->trimmed().toLower();
    }
}

QList<qsizetype> MenuIndex::filter(const MenuFilter& filter) const
{
    const QString search = filter.search.trimmed().toLower();
    // A blank search falls back to the category; one with no active products gives an empty list.
    if (search.isEmpty())
        return filter.categoryId ? m_byCategory.value(*filter.categoryId) : m_active;
    QList<qsizetype> shown;
    for (const qsizetype i : m_active) {
        // The barcode must match whole: 869 does not find the barcode 8690.
        if (m_names[i].contains(search) || m_barcodes[i] == search)
            shown.append(i);
    }
    return shown;
}

QList<Product> filterMenuProducts(const QList<Product>& products,
                                  const MenuFilter& filter,
                                  const QHash<QString, QString>& names)
{
    const MenuIndex index(products, names, filter.activeCategoryIds);
    QList<Product> shown;
    for (const qsizetype i : index.filter(filter))
        shown.append(index.products()[i]);
    return shown;
}

std::optional<Product> productForBarcode(const QList<Product>& products,
                                         const QSet<QString>& activeCategoryIds,
                                         const QString& text)
{
    const QString code = text.trimmed();
    // Without this, an empty text would match a product stored with an empty barcode.
    if (code.isEmpty())
        return std::nullopt;
    for (const Product& product : products) {
        if (activeCategoryIds.contains(product.categoryId) && product.barcode && *product.barcode == code)
            return product;
    }
    return std::nullopt;
}
