#include "backoffice/ui/CategoriesScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/VatRate.h"
#include "backoffice/ui/CategoryEditor.h"
#include "backoffice/ui/CategoryIcon.h"
#include "backoffice/ui/SettingsListRow.h"
#include "shell/AppLocalizations.h"
#include "shell/AppProviders.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QVBoxLayout>

QString productCountText(int count, bool turkish)
{
    if (count == 0)
        return turkish ? QStringLiteral("Ürün yok") : QStringLiteral("No products");
    if (count == 1)
        return turkish ? QStringLiteral("1 ürün") : QStringLiteral("1 product");
    return QString::number(count) + (turkish ? QStringLiteral(" ürün") : QStringLiteral(" products"));
}

namespace {

// The notice goes only to a page still shown when the delete has finished.
QCoro::Task<void> deleteCategoryAndTell(CatalogRepository* catalog, QPointer<QWidget> page, QString id)
{
    const Result<void> result = co_await catalog->deleteCategory(id);
    if (!page)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(page);
    showSavedSnackBar(
        page, result ? l10n.pick(QStringLiteral("Silindi"), QStringLiteral("Deleted"))
                     : l10n.pick(QStringLiteral("Kategoride ürün var; önce ürünleri taşıyın veya silin."),
                                 QStringLiteral("This category has products; move or delete them first.")));
}

} // namespace

CategoriesScreen::CategoriesScreen(ProviderContainer& container, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("categoriesScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Kategoriler"), QStringLiteral("Categories"));
    options.subtitle = l10n.pick(QStringLiteral("Menü grupları, renk ve KDV"),
                                 QStringLiteral("Menu groups, colour and VAT"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Kategori"), QStringLiteral("New Category"));
    options.addAction = [this] { editCategory(this, m_container, std::nullopt); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    m_items = std::make_unique<ListPageItems<MenuCategory>>(
        m_page, [](const MenuCategory& category) { return category.name; },
        [this](const MenuCategory& category, QWidget* rowParent) { return buildRow(category, rowParent); });

    CatalogRepository& catalog = container.read(catalogRepositoryProvider);
    catalog.watchCategories(this, [this](const QList<MenuCategory>& categories) {
        m_categories = categories;
        showCategories();
    });
    catalog.watchProductCountByCategory(this, [this](const QHash<QString, int>& counts) {
        m_productCounts = counts;
        showCategories();
    });
}

CategoriesScreen::~CategoriesScreen() = default;

void CategoriesScreen::showCategories()
{
    if (m_categories && m_productCounts)
        m_items->setItems(*m_categories);
}

QWidget* CategoriesScreen::buildRow(const MenuCategory& category, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QColor colour = parseHexColor(category.color);
    const QString subtitle =
        productCountText(m_productCounts->value(category.id), l10n.language() == AppLanguage::tr) +
        QStringLiteral(" · ") + l10n.pick(QStringLiteral("KDV oranı"), QStringLiteral("VAT rate")) +
        QLatin1Char(' ') + formatVatRate(category.kdvRateBp);
    CatalogRepository* catalog = &m_container.read(catalogRepositoryProvider);
    auto* remove = new DeleteButton(
        category.name,
        [catalog, self = QPointer<QWidget>(this), id = category.id] {
            return deleteCategoryAndTell(catalog, self, id);
        },
        parent);
    auto* row = new SettingsListRow(QStringLiteral("category-") + category.id, nullptr, category.name,
                                    subtitle, QList<QWidget*>{remove}, parent);
    row->setTile(categoryIconFor(category.icon, colour, 22, devicePixelRatioF()), colour);
    row->setActiveBadge(category.isActive);
    const MenuCategory shown = category;
    connect(row, &SettingsListRow::clicked, this, [this, shown] { editCategory(this, m_container, shown); });
    return row;
}
