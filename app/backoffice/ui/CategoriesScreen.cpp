/*
 * Shows the menu categories as a list page fed by two live watches, one for the categories and one
 * for the product counts. Each watch stores its latest value and calls showCategories, which
 * passes the list to m_items once both have arrived; buildRow then makes the row for a category.
 * Adding, editing and deleting do not touch the stored lists here: a change shows when a watch
 * delivers again.
 */
#include "backoffice/ui/CategoriesScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/VatRate.h"
#include "backoffice/ui/CategoryEditor.h"
#include "backoffice/ui/CategoryIcon.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QVBoxLayout>

// Turkish keeps the noun singular after a number, so 3 gives "3 ürün" but "3 products"; the
// separate case for 1 matters to English.
QString productCountText(int count, bool turkish)
{
    if (count == 0)
        return turkish ? QStringLiteral("Ürün yok") : QStringLiteral("No products");
    if (count == 1)
        return turkish ? QStringLiteral("1 ürün") : QStringLiteral("1 product");
    return QString::number(count) + (turkish ? QStringLiteral(" ürün") : QStringLiteral(" products"));
}

CategoriesScreen::CategoriesScreen(CatalogServices services, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("categoriesScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Kategoriler"), QStringLiteral("Categories"));
    options.subtitle = l10n.pick(QStringLiteral("Menü grupları, renk ve KDV"),
                                 QStringLiteral("Menu groups, colour and VAT"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Kategori"), QStringLiteral("New Category"));
    // The returned task is not kept, since a new category reaches the list through the watch.
    options.addAction = [this] { editCategory(this, m_services, std::nullopt); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    // Made before the watches start, because their callbacks end in a call on m_items.
    m_items = std::make_unique<ListPageItems<MenuCategory>>(
        m_page, [](const MenuCategory& category) { return category.name; },
        [this](const MenuCategory& category, QWidget* rowParent) { return buildRow(category, rowParent); });

    CatalogRepository& catalog = services.catalog;
    catalog.watchCategories(this, [this](const QList<MenuCategory>& categories) {
        m_categories = categories;
        showCategories();
    });
    catalog.watchProductCountByCategory(this, [this](const QHash<QString, int>& counts) {
        m_productCounts = counts;
        showCategories();
    });
}

// Defined here because destroying the unique_ptr needs the complete ListPageItems type, which the
// header only declares.
CategoriesScreen::~CategoriesScreen() = default;

void CategoriesScreen::showCategories()
{
    // An empty list or hash counts as arrived; only an unset optional holds the rows back.
    if (m_categories && m_productCounts)
        m_items->setItems(*m_categories);
}

QWidget* CategoriesScreen::buildRow(const MenuCategory& category, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QColor colour = parseHexColor(category.color);
    // A category missing from the counts gives 0 and reads as having no products. The optional is
    // dereferenced without a check because rows are built only from items set after both values
    // are in.
    const QString subtitle =
        productCountText(m_productCounts->value(category.id), l10n.language() == AppLanguage::tr) +
        QStringLiteral(" · ") + l10n.pick(QStringLiteral("KDV oranı"), QStringLiteral("VAT rate")) +
        QLatin1Char(' ') + formatVatRate(category.kdvRateBp);
    CatalogRepository* catalog = &m_services.catalog;
    // The action captures the id and the repository pointer by value, and the screen through a
    // QPointer, so it does not depend on the category reference passed to buildRow.
    auto* remove = new DeleteButton(
        category.name,
        [catalog, self = QPointer<QWidget>(this), id = category.id] {
            return deleteAndTell(self, catalog->deleteCategory(id));
        },
        parent);
    auto* row = new SettingsListRow(QStringLiteral("category-") + category.id, nullptr, category.name,
                                    subtitle, QList<QWidget*>{remove}, parent);
    row->setTile(categoryIconFor(category.icon, colour, 22, devicePixelRatioF()), colour);
    row->setActiveBadge(category.isActive);
    // A copy, because the reference may no longer be valid when the row is clicked.
    const MenuCategory shown = category;
    connect(row, &SettingsListRow::clicked, this, [this, shown] { editCategory(this, m_services, shown); });
    return row;
}
