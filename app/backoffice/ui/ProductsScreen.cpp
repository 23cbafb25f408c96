/*
 * Joins the live products with the live categories and shows them as rows of a list page. A
 * delivery of either list, and each applied or cleared filter, ends in showProducts, which waits
 * until both lists have come, narrows them to the applied category and passes the result to
 * m_items. From there rows are built, or existing ones are pointed at another product, through
 * showInRow. A click reads the id kept on the row and loads the full product before the editor
 * opens.
 */
#include "backoffice/ui/ProductsScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/CategoryEditorState.h"
#include "backoffice/ProductEditorState.h"
#include "backoffice/ui/CategoryIcon.h"
#include "backoffice/ui/ProductEditor.h"
#include "core/money/MoneyFormatter.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/FilterButton.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The list holds only what it shows: the editor gets the whole row as it is stored now. A
// product deleted meanwhile opens nothing; the live list drops its row.
QCoro::Task<void> openProduct(CatalogServices services, QPointer<QWidget> page, QString id)
{
    // Either wait can outlast the page, hence the guarded pointer; the services and the id are
    // taken by value so that they live in the coroutine itself.
    auto reading = services.catalog.liveProduct(std::move(id));
    std::optional<Product> product = co_await std::move(reading);
    if (!page || !product)
        co_return;
    auto editing = editProduct(page, services, std::move(product));
    co_await std::move(editing);
}

// The product a row shows, kept on the row: a search points a row at another product.
constexpr const char* productIdProperty = "productId";

} // namespace

ProductsScreen::ProductsScreen(CatalogServices services, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("productsScreen"));
    // Asked first: the worker reads the menu while the page is built. The lists arrive on a later
    // turn of the event loop, once the page is complete.
    CatalogRepository& catalog = services.catalog;
    catalog.watchCategories(this, [this](const QList<MenuCategory>& categories) {
        m_categories = categories;
        // Emptied first so that a deleted category does not linger in the lookup and keep giving
        // its name and colour to rows.
        m_categoryById.clear();
        for (const MenuCategory& category : categories)
            m_categoryById.insert(category.id, category);
        // A flag is needed because an empty list is a valid delivery: a menu without categories
        // must still count as loaded. For products the optional plays that part.
        m_categoriesLoaded = true;
        showProducts();
    });
    catalog.watchProductList(this, [this](const QList<ProductListItem>& products) {
        m_products = products;
        showProducts();
    });
    const AppLocalizations l10n = AppLocalizations::of(parent);
    m_filter = new FilterButton(
        0, [this](QWidget* panelParent) { return buildFilterPanel(panelParent); },
        [this] {
            // A pick in the panel only changes m_pendingCategory. It reaches the list here, when
            // it is copied to m_appliedCategory, and the button's count becomes 1 or 0 with it.
            m_appliedCategory = m_pendingCategory;
            m_filter->setActiveCount(m_appliedCategory ? 1 : 0);
            showProducts();
        },
        [this] {
            m_appliedCategory.reset();
            m_pendingCategory.reset();
            m_filter->setActiveCount(0);
            showProducts();
        },
        this);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Ürünler"), QStringLiteral("Products"));
    options.subtitle = l10n.pick(QStringLiteral("Fiyat, porsiyon ve seçenekler"),
                                 QStringLiteral("Price, portions and options"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Ürün"), QStringLiteral("New Product"));
    // The task is dropped on purpose of a plain callback: a QCoro task runs on without its handle.
    // The applied filter, if there is one, becomes the new product's initial category.
    options.addAction = [this] { editProduct(this, m_services, std::nullopt, m_appliedCategory); };
    options.extraHeaderAction = m_filter;
    options.blankRow = [this](QWidget* rowParent) { return buildBlankRow(rowParent); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    // Needs m_page, so it comes after it. The three functions give the text a search looks
    // through, build a new row, and refill an existing one.
    m_items = std::make_unique<ListPageItems<ProductListItem>>(
        m_page, [](const ProductListItem& product) { return productSearchText(product); },
        [this](const ProductListItem& product, QWidget* rowParent) { return buildRow(product, rowParent); },
        [this](QWidget* row, const ProductListItem& product) { showInRow(row, product); });
}

// Defined here, where ListPageItems is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
ProductsScreen::~ProductsScreen() = default;

void ProductsScreen::showProducts()
{
    m_money.reset(); // the store currency may have changed meanwhile
    // The rows wait for both lists: each list delivered alone would build them twice.
    if (!m_products || !m_categoriesLoaded)
        return;
    if (!m_appliedCategory) {
        m_items->setItems(*m_products);
        return;
    }
    QList<ProductListItem> shown;
    for (const ProductListItem& product : *m_products) {
        if (product.categoryId == *m_appliedCategory)
            shown.append(product);
    }
    m_items->setItems(std::move(shown));
}

QWidget* ProductsScreen::buildFilterPanel(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    // Starts again from the applied filter each time the panel is built, so a pick that was never
    // applied is forgotten.
    m_pendingCategory = m_appliedCategory;
    auto* category =
        new FormDropDown(QStringLiteral("product-filter-category"),
                         l10n.pick(QStringLiteral("Kategori"), QStringLiteral("Category")), parent);
    // The invalid QVariant stands for no filter; the handler below turns it back into nullopt.
    // This entry is added first, which is why index 0 selects it.
    category->addEntry(l10n.pick(QStringLiteral("Tüm kategoriler"), QStringLiteral("All categories")),
                       QVariant());
    for (const MenuCategory& each : m_categories)
        category->addEntry(each.name, each.id);
    if (m_pendingCategory)
        category->select(*m_pendingCategory);
    else
        category->comboBox()->setCurrentIndex(0);
    connect(category, &FormDropDown::picked, this, [this](const QVariant& id) {
        m_pendingCategory = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    return category;
}

// Builds a row without a product. Its click handler captures the row and reads the product id at
// the moment of the click, so one connection stays right however often the row is reused. The
// delete button gets its real name and action in showInRow.
QWidget* ProductsScreen::buildBlankRow(QWidget* parent)
{
    auto* row = new SettingsListRow(QString(), nullptr, QString(), QString(),
                                    QList<QWidget*>{new DeleteButton(QString(), {}, parent)}, parent);
    connect(row, &SettingsListRow::clicked, this, [this, row] {
        openProduct(m_services, QPointer<QWidget>(this), row->property(productIdProperty).toString());
    });
    return row;
}

QWidget* ProductsScreen::buildRow(const ProductListItem& product, QWidget* parent)
{
    QWidget* row = buildBlankRow(parent);
    showInRow(row, product);
    return row;
}

// Must set everything that depends on the product, since the row may have shown another one
// before; whatever were left out would keep the old product's value. The cast relies on rows
// coming only from buildBlankRow.
void ProductsScreen::showInRow(QWidget* rowWidget, const ProductListItem& product)
{
    auto* row = static_cast<SettingsListRow*>(rowWidget);
    row->setProperty(productIdProperty, product.id);
    const auto category = m_categoryById.constFind(product.categoryId);
    // A product whose category is not in the lookup is still shown: the tile is made without the
    // category's colour or icon, and the subtitle is a dash.
    const bool known = category != m_categoryById.constEnd();
    const QColor colour = parseHexColor(known ? category->color : std::nullopt);
    row->setTile(categoryIconFor(known ? category->icon : std::nullopt, colour, 20, devicePixelRatioF()),
                 colour);
    // Created by the first row that needs it and reused by the next ones, until showProducts
    // discards it.
    if (!m_money)
        m_money = MoneyFormatter::forLocale(AppLocalizations::of(this).locale());
    row->setTrailingText(m_money->formatMoney(Money(product.basePrice)));
    row->setActiveBadge(product.isActive);
    // The delete action captures the repository, a guarded page and a copy of the id instead of
    // the bare screen, so it does not reach through a screen that has been destroyed.
    CatalogRepository* catalog = &m_services.catalog;
    row->findChild<DeleteButton*>()->setItem(product.name,
                                             [catalog, self = QPointer<QWidget>(this), id = product.id] {
                                                 return deleteAndTell(self, catalog->deleteProduct(id));
                                             });
    row->setObjectName(QStringLiteral("product-") + product.id);
    row->setTitle(product.name);
    row->setSubtitle(known ? category->name : QStringLiteral("—"));
}
