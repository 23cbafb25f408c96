#include "pos/ui/MenuPanel.h"

#include "backoffice/ui/CategoryIcon.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/EmptyState.h"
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

// The tiles in rows: as many columns as keep a tile at most 200 wide, 210 high, 12 apart. The
// grid is as high as all its tiles, but a tile is made only once its row comes within one view of
// the visible part: a menu of thousands opens, filters and switches category at the cost of the
// tiles in view.
class ProductGrid final : public QWidget
{
public:
    static constexpr int maxTileWidth = 200;
    static constexpr int tileHeight = 210;
    static constexpr int gap = 12;

    explicit ProductGrid(QWidget* parent)
        : QWidget(parent)
    {
    }

    // `count` tiles, the one at an index made by `make` (a child of the grid) when needed.
    void setTiles(int count, std::function<QWidget*(int index)> make)
    {
        // Later: the tap that led here may still be running in one of them.
        for (QWidget* tile : std::as_const(m_tiles)) {
            tile->hide();
            tile->deleteLater();
        }
        m_tiles.clear();
        m_count = count;
        m_make = std::move(make);
        place(width());
    }

    // The lowest point of the grid that the view may show soon; the tiles above it are made.
    void setViewBottom(int bottom)
    {
        m_viewBottom = bottom;
        place(width());
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const int rows = (m_count + columns(width) - 1) / columns(width);
        return rows == 0 ? 0 : rows * tileHeight + (rows - 1) * gap;
    }
    [[nodiscard]] QSize sizeHint() const override { return QSize(maxTileWidth, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width());
    }

private:
    [[nodiscard]] static int columns(int width)
    {
        return std::max(1, (width + gap + maxTileWidth + gap - 1) / (maxTileWidth + gap));
    }

    void place(int width)
    {
        const int count = columns(width);
        const int tileWidth = std::max(0, std::min(maxTileWidth, (width - (count - 1) * gap) / count));
        const int rows = m_viewBottom / (tileHeight + gap) + 1;
        const int wanted = std::min(m_count, rows * count);
        const qsizetype built = m_tiles.size();
        while (m_tiles.size() < wanted)
            m_tiles.append(m_make(int(m_tiles.size())));
        for (int i = 0; i < m_tiles.size(); ++i)
            m_tiles[i]->setGeometry((i % count) * (tileWidth + gap), (i / count) * (tileHeight + gap),
                                    tileWidth, tileHeight);
        for (qsizetype i = built; i < m_tiles.size(); ++i)
            m_tiles[i]->show();
        setMinimumHeight(heightForWidth(width));
    }

    QList<QWidget*> m_tiles;
    int m_count = 0;
    std::function<QWidget*(int)> m_make;
    // Until the view tells: a full-height screen and one more.
    int m_viewBottom = 2160;
};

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
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text;
        m_searchError->hide();
        rebuildGrid();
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
    auto* chips = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(chips);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    chipScroll->setWidget(chips);
    column->addWidget(chipScroll);

    m_gridScroll = new QScrollArea(this);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridPage = new QWidget(m_gridScroll);
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new ProductGrid(gridPage);
    m_grid->setObjectName(QStringLiteral("order-products"));
    gridColumn->addWidget(m_grid);
    auto* empty = new EmptyState(
        AppIcon::search, l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")),
        std::nullopt, nullptr, gridPage);
    empty->setObjectName(QStringLiteral("order-products-empty"));
    empty->hide();
    gridColumn->addWidget(empty);
    gridColumn->addStretch(1);
    m_gridScroll->setWidget(gridPage);
    column->addWidget(m_gridScroll, 1);
    connect(m_gridScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MenuPanel::followView);
    connect(m_gridScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MenuPanel::followView);
    m_gridScroll->viewport()->installEventFilter(this);
    rebuildChips();
}

bool MenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_gridScroll->viewport() && event->type() == QEvent::Resize)
        followView();
    return QWidget::eventFilter(watched, event);
}

void MenuPanel::followView()
{
    // Never less than a tall screen and one more: the view is laid out after the first tiles.
    m_grid->setViewBottom(
        std::max(2160, m_gridScroll->verticalScrollBar()->value() + 2 * m_gridScroll->viewport()->height()));
}

void MenuPanel::setCategories(const QList<MenuCategory>& categories)
{
    m_categories = categories;
    m_filter.activeCategoryIds.clear();
    for (const MenuCategory& category : categories)
        m_filter.activeCategoryIds.insert(category.id);
    if (m_filter.categoryId && !m_filter.activeCategoryIds.contains(*m_filter.categoryId))
        m_filter.categoryId.reset();
    rebuildChips();
    rebuildGrid();
}

void MenuPanel::setProducts(const QList<Product>& products)
{
    m_products = products;
    rebuildGrid();
}

void MenuPanel::setNames(const QHash<QString, QString>& products, const QHash<QString, QString>& categories)
{
    m_productNames = products;
    m_categoryNames = categories;
    rebuildChips();
    rebuildGrid();
}

void MenuPanel::selectCategory(const std::optional<QString>& id)
{
    m_filter.categoryId = id;
    rebuildChips();
    rebuildGrid();
}

void MenuPanel::rebuildChips()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    clearLayout(m_chips);
    QWidget* host = m_chips->parentWidget();
    auto* all = new ChipButton(l10n.pick(QStringLiteral("Tümü"), QStringLiteral("All")), !m_filter.categoryId,
                               std::nullopt, host);
    all->setObjectName(QStringLiteral("category-all"));
    connect(all, &ChipButton::clicked, this, [this] { selectCategory(std::nullopt); });
    m_chips->addWidget(all);
    for (const MenuCategory& category : m_categories) {
        auto* chip = new ChipButton(m_categoryNames.value(category.id, category.name),
                                    m_filter.categoryId == category.id, std::nullopt, host);
        chip->setObjectName(QStringLiteral("category-") + category.name);
        chip->setIconFile(categoryIconFile(category.icon));
        const QString id = category.id;
        connect(chip, &ChipButton::clicked, this, [this, id] { selectCategory(id); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

void MenuPanel::rebuildGrid()
{
    m_shown = filterMenuProducts(m_products, m_filter, m_productNames);
    // Each category's icon and colour once, for all its tiles.
    QHash<QString, std::pair<QString, std::optional<QColor>>> looks;
    for (const MenuCategory& category : std::as_const(m_categories)) {
        const QColor colour = parseHexColor(category.color);
        looks.insert(category.id, {categoryIconFile(category.icon),
                                   colour.isValid() ? std::optional(colour) : std::nullopt});
    }
    m_grid->setTiles(int(m_shown.size()), [this, looks](int index) {
        const Product& product = m_shown[index];
        ProductTile::Options options;
        options.name = m_productNames.value(product.id, product.name);
        options.price = Money(product.basePrice);
        if (const auto look = looks.find(product.categoryId); look != looks.end()) {
            options.iconFile = look->first;
            options.color = look->second;
        }
        options.onPress = [this, product] { m_onTap(product, false); };
        options.onLongPress = [this, product] { m_onTap(product, true); };
        auto* tile = new ProductTile(std::move(options), m_grid);
        tile->setObjectName(QStringLiteral("product-") + product.name);
        return tile;
    });
    m_grid->setVisible(!m_shown.isEmpty());
    if (auto* empty = findChild<QWidget*>(QStringLiteral("order-products-empty")))
        empty->setVisible(m_shown.isEmpty());
}

void MenuPanel::submitSearch()
{
    const std::optional<Product> product =
        productForBarcode(m_products, m_filter.activeCategoryIds, m_search->text());
    if (!product) {
        m_searchError->setVisible(!m_search->text().trimmed().isEmpty());
        return;
    }
    m_search->clear();
    m_onTap(*product, false);
}
