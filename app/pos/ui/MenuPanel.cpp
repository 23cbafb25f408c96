/*
 * Lets the user find a product by category chip, typed text or barcode, and hands it to the
 * `m_onTap` callback. The setters keep their own copies of the data; `reindex` builds `m_index`
 * from the products, their names and the active category ids, and `refilter` narrows that to
 * `m_shown`. `m_shown` holds positions in the index, and the grid's tile numbers are positions in
 * `m_shown`, so the two have to be renewed together. A new search text or chip needs just
 * `refilter`, while new products, product names or categories go through `reindex`. The grid calls
 * back into `bindTile` to fill a tile.
 */
#include "pos/ui/MenuPanel.h"

#include "backoffice/ui/CategoryIcon.h"
#include "pos/ui/ProductGrid.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/ChipRow.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/ProductTile.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

MenuPanel::MenuPanel(std::function<void(const Product&, bool)> onTap, QWidget* parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_money(MoneyFormatter::forLocale(AppLocalizations::of(parent).locale()))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("order-search"));
    m_search->setPlaceholderText(l10n.pick(QStringLiteral("Ürün ara veya barkod okut…"),
                                           QStringLiteral("Search products or scan barcode…")));
    m_search->setClearButtonEnabled(true);
    // Also runs when `submitSearch` clears the field, which brings back the products the search
    // text had filtered out. An error about the previous text goes away with the first edit.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text;
        m_searchError->hide();
        refilter();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &MenuPanel::submitSearch);
    column->addWidget(m_search);
    m_searchError = makeLabel(l10n.pick(QStringLiteral("Bu barkodla ürün bulunamadı"),
                                        QStringLiteral("No product has this barcode")),
                              TextStyle::bodySmall, this);
    m_searchError->setObjectName(QStringLiteral("order-search-error"));
    setTextColor(m_searchError, AppTheme::of(this).error());
    m_searchError->hide();
    column->addWidget(m_searchError);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("order-categories"));
    chipScroll->setFixedHeight(52);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new ChipRow(chipScroll);
    m_chips = new QHBoxLayout(chips);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    chipScroll->setWidget(chips);
    column->addWidget(chipScroll);

    m_gridScroll = new QScrollArea(this);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid's range changes with every category and search: the flat handle repaints cheaply.
    m_gridScroll->setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, m_gridScroll));
    auto* gridPage = new QWidget(m_gridScroll);
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new ProductGrid([this](ProductTile& tile, int index) { bindTile(tile, index); }, gridPage);
    m_grid->setObjectName(QStringLiteral("order-products"));
    gridColumn->addWidget(m_grid);
    m_empty = new EmptyState(
        AppIcon::search, l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")),
        std::nullopt, nullptr, gridPage);
    m_empty->setObjectName(QStringLiteral("order-products-empty"));
    m_empty->hide();
    gridColumn->addWidget(m_empty);
    gridColumn->addStretch(1);
    m_gridScroll->setWidget(gridPage);
    column->addWidget(m_gridScroll, 1);
    // The range can change while the scroll value stays the same, for example when a search
    // shortens the grid, so both signals are followed.
    connect(m_gridScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MenuPanel::followView);
    connect(m_gridScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MenuPanel::followView);
    m_gridScroll->viewport()->installEventFilter(this);
    // Makes the "All" chip even before there are categories: `selectCategory` uses `m_allChip`
    // without a null check.
    rebuildChips();
}

bool MenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A taller or shorter viewport shows a different part of the grid even if the scroll bar does
    // not move. The event is passed on, not consumed.
    if (watched == m_gridScroll->viewport() && event->type() == QEvent::Resize)
        followView();
    return QWidget::eventFilter(watched, event);
}

void MenuPanel::followView()
{
    // The grid makes the tiles near what is visible.
    const int top = m_gridScroll->verticalScrollBar()->value();
    // The grid comes first in a page without margins, so the scroll value is also a position in
    // the grid: scrolled to 300 with a viewport 600 high, it gets 300 to 900.
    m_grid->setView(top, top + m_gridScroll->viewport()->height());
}

void MenuPanel::setCategories(const QList<MenuCategory>& categories)
{
    m_categories = categories;
    m_filter.activeCategoryIds.clear();
    m_looks.clear();
    for (const MenuCategory& category : categories) {
        m_filter.activeCategoryIds.insert(category.id);
        // Each category's icon and colour once, for all its tiles.
        const QColor colour = parseHexColor(category.color);
        // A colour that does not parse is stored as none, so `bindTile` passes no colour instead
        // of an invalid one.
        m_looks.insert(category.id, {categoryIconFile(category.icon),
                                     colour.isValid() ? std::optional(colour) : std::nullopt});
    }
    // The selected category may be gone from the new list; the filter then falls back to "All".
    // This comes before `rebuildChips`, which reads the selection from the filter.
    if (m_filter.categoryId && !m_filter.activeCategoryIds.contains(*m_filter.categoryId))
        m_filter.categoryId.reset();
    rebuildChips();
    reindex();
}

void MenuPanel::setProducts(const QList<Product>& products)
{
    m_products = products;
    reindex();
}

void MenuPanel::setNames(const QHash<QString, QString>& products, const QHash<QString, QString>& categories)
{
    // Compared before the members are overwritten, so that equal names cost no rebuild. Category
    // names appear on the chips and product names go into the index, hence the separate checks.
    const bool productsChanged = products != m_productNames;
    const bool categoriesChanged = categories != m_categoryNames;
    m_productNames = products;
    m_categoryNames = categories;
    if (categoriesChanged)
        rebuildChips();
    if (productsChanged)
        reindex();
}

// No id means all categories: an empty optional equals no chip's key, so just "All" is selected.
// The existing chips are updated, not rebuilt, because this runs inside the click of one of them.
void MenuPanel::selectCategory(const std::optional<QString>& id)
{
    m_filter.categoryId = id;
    m_allChip->setSelected(!id);
    for (auto chip = m_chipOf.cbegin(); chip != m_chipOf.cend(); ++chip)
        chip.value()->setSelected(chip.key() == id);
    refilter();
}

void MenuPanel::rebuildChips()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    clearLayout(m_chips);
    // Drops the pointers to the chips of the previous row, which `selectCategory` would otherwise
    // still walk through.
    m_chipOf.clear();
    QWidget* host = m_chips->parentWidget();
    m_allChip = new ChipButton(l10n.pick(QStringLiteral("Tümü"), QStringLiteral("All")), !m_filter.categoryId,
                               std::nullopt, host, ChipButton::Shadow::byParent);
    m_allChip->setObjectName(QStringLiteral("category-all"));
    connect(m_allChip, &ChipButton::clicked, this, [this] { selectCategory(std::nullopt); });
    m_chips->addWidget(m_allChip);
    for (const MenuCategory& category : m_categories) {
        // A category without a name in the UI language shows its own name.
        auto* chip = new ChipButton(m_categoryNames.value(category.id, category.name),
                                    m_filter.categoryId == category.id, std::nullopt, host,
                                    ChipButton::Shadow::byParent);
        chip->setObjectName(QStringLiteral("category-") + category.name);
        chip->setIconFile(categoryIconFile(category.icon));
        // The click handler outlives this loop, so it captures a copy of the id and not the loop's
        // reference.
        const QString id = category.id;
        connect(chip, &ChipButton::clicked, this, [this, id] { selectCategory(id); });
        m_chips->addWidget(chip);
        m_chipOf.insert(id, chip);
    }
    m_chips->addStretch(1);
}

// To be called after a change to the products, their names or the active categories. `refilter`
// has to follow at once, since the positions in `m_shown` belong to the index just replaced.
void MenuPanel::reindex()
{
    m_index = MenuIndex(m_products, m_productNames, m_filter.activeCategoryIds);
    refilter();
}

void MenuPanel::refilter()
{
    // Renewed before the grid gets its count, because `bindTile` looks up tile numbers in this
    // list. With nothing to show, the empty state takes the grid's place.
    m_shown = m_index.filter(m_filter);
    m_grid->setCount(int(m_shown.size()));
    m_grid->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
}

void MenuPanel::bindTile(ProductTile& tile, int index) const
{
    const Product& product = shownProduct(index);
    ProductTile::Options options;
    options.name = m_productNames.value(product.id, product.name);
    options.price = Money(product.basePrice);
    // A product whose category is not among the current ones keeps the default icon and colour of
    // the options.
    if (const auto look = m_looks.find(product.categoryId); look != m_looks.end()) {
        options.iconFile = look->iconFile;
        options.color = look->color;
    }
    // The handlers hold copies of the callback and the product: `product` refers into `m_index`,
    // which the next `reindex` replaces.
    options.onPress = [onTap = m_onTap, product] { onTap(product, false); };
    options.onLongPress = [onTap = m_onTap, product] { onTap(product, true); };
    tile.setOptions(std::move(options));
    tile.setObjectName(QStringLiteral("product-") + product.name);
}

void MenuPanel::submitSearch()
{
    // Searches the full product list, not `m_shown`, so a barcode is looked up whatever chip is
    // selected or text filter applies.
    const std::optional<Product> product =
        productForBarcode(m_products, m_filter.activeCategoryIds, m_search->text());
    if (!product) {
        // Enter in a blank field shows no error. After a failed lookup the text stays, so that it
        // can be corrected.
        m_searchError->setVisible(!m_search->text().trimmed().isEmpty());
        return;
    }
    // Emptied before the callback, so the field is ready for the next scan. `product` is a copy
    // and is not touched by the refiltering this sets off.
    m_search->clear();
    m_onTap(*product, false);
}
