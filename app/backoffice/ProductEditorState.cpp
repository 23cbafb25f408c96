/*
 * Turns a stored product, or defaults for a new one, into editable values and back into the
 * companion and portion entries a save takes. Setters accept input as typed; checks() judges it,
 * while changes() and portionEntries() trim it. Rows are addressed by key, so an edit still
 * reaches the right row after others are removed.
 */
#include "backoffice/ProductEditorState.h"

#include "backoffice/FieldRules.h"

#include <utility>

// m_names reads m_product, which is declared and so initialised before it; the parameter `product`
// has been moved from by then.
ProductEditorState::ProductEditorState(std::optional<Product> product,
                                       QList<MenuCategory> categories,
                                       QList<ModifierGroup> groups,
                                       std::optional<QString> initialCategoryId,
                                       NameTranslations translations,
                                       const QList<ProductPortion>& portions,
                                       QStringList linkedGroupIds)
    : m_product(std::move(product))
    , m_categories(std::move(categories))
    , m_groups(std::move(groups))
    , m_names(m_product ? m_product->name : QString(), std::move(translations))
    , m_selectedGroupIds(std::move(linkedGroupIds))
{
    // currentCategory() falls back on first(), which needs a non-empty list.
    Q_ASSERT(!m_categories.isEmpty());
    if (m_product) {
        m_categoryId = m_product->categoryId;
        m_singlePrice = Money(m_product->basePrice);
        m_vatRateBp = m_product->kdvRateBp;
        m_barcode = m_product->barcode.value_or(QString());
        m_active = m_product->isActive;
    } else {
        m_categoryId =
            initialCategoryId.value_or(m_categories.isEmpty() ? QString() : m_categories.first().id);
    }
    for (const ProductPortion& portion : portions)
        m_portions.append(PortionRow{0, portion.id, portion.name, Money(portion.price)});
}

const MenuCategory& ProductEditorState::currentCategory() const
{
    for (const MenuCategory& category : m_categories) {
        if (category.id == m_categoryId)
            return category;
    }
    // Reached when the chosen id is not among the categories. m_categoryId stays as it is, so
    // changes() still carries that id.
    return m_categories.first();
}

int ProductEditorState::addPortion()
{
    // With a single price of 5000, the first row starts at 5000 and the next at zero.
    // m_singlePrice is untouched, which lets it return when the rows are gone.
    const Money price = m_portions.isEmpty() ? m_singlePrice : Money::zero;
    return m_portions.append(PortionRow{0, std::nullopt, QString(), price});
}

void ProductEditorState::removePortion(int key) { m_portions.remove(key); }

void ProductEditorState::setPortionName(int key, const QString& name)
{
    // A key whose row has been removed finds nothing, and the edit is dropped.
    if (PortionRow* portion = m_portions.find(key))
        portion->name = name;
}

void ProductEditorState::setPortionPrice(int key, Money price)
{
    if (PortionRow* portion = m_portions.find(key))
        portion->price = price;
}

void ProductEditorState::setGroupSelected(const QString& id, bool selected)
{
    // Removing first keeps each id in the list once; selecting a again in [a, b] gives [b, a].
    m_selectedGroupIds.removeAll(id);
    if (selected)
        m_selectedGroupIds.append(id);
}

ProductChecks ProductEditorState::checks() const
{
    ProductChecks checks;
    checks.name = m_names.check();
    // Goes through all rows instead of stopping at the first blank name, so each one gets its own
    // error.
    for (const PortionRow& portion : m_portions.rows()) {
        if (std::optional<UserError> error = checkRequiredName(portion.name))
            checks.portionNames.insert(portion.key, std::move(*error));
    }
    return checks;
}

ProductsCompanion ProductEditorState::changes() const
{
    ProductsCompanion changes;
    changes.categoryId = m_categoryId;
    changes.name = m_names.defaultText().trimmed();
    const QString barcode = m_barcode.trimmed();
    changes.barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
    const QList<PortionEntry> entries = portionEntries();
    // Entries at 5000 and 8000 give a base price of 5000: the first named row's, not the lowest.
    // Without entries it is the single price.
    changes.basePrice = entries.isEmpty() ? m_singlePrice.amountMinor() : entries.first().price.amountMinor();
    changes.kdvRateBp = m_vatRateBp;
    changes.isActive = m_active;
    return changes;
}

QList<PortionEntry> ProductEditorState::portionEntries() const
{
    QList<PortionEntry> entries;
    for (const PortionRow& portion : m_portions.rows()) {
        const QString name = portion.name.trimmed();
        if (!name.isEmpty())
            entries.append(PortionEntry{portion.id, name, portion.price});
    }
    return entries;
}

namespace {

QString searchTextOf(const QString& name, const std::optional<QString>& barcode)
{
    return name + QLatin1Char(' ') + barcode.value_or(QString());
}

} // namespace

QString productSearchText(const Product& product) { return searchTextOf(product.name, product.barcode); }

QString productSearchText(const ProductListItem& product)
{
    return searchTextOf(product.name, product.barcode);
}
