#pragma once

// The one reader and writer of the menu: categories, products with their portions, modifier
// groups with their options, and the links of groups to products. Every write goes through the
// write path, so each change reaches the other devices; nothing is ever removed, only marked
// deleted, and every read sees live rows only. Lists run by sort order, then name.
#include "backoffice/ModifierGroupType.h"
#include "backoffice/ModifierOptionEntry.h"
#include "backoffice/NameTranslations.h"
#include "backoffice/PortionEntry.h"
#include "backoffice/ProductListItem.h"
#include "core/errors/Result.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class AppDatabase;
class Connection;
class LiveQuery;
class QObject;
class SyncWriteContext;

// What a tap on a product needs to know before it adds a line: the live portions of each
// product (in order) and the products linked to a modifier group.
struct ProductChoices
{
    QHash<QString, QList<ProductPortion>> portions;
    QSet<QString> withGroups;
};

class CatalogRepository
{
public:
    CatalogRepository(AppDatabase& database, SyncWriteContext& writer);

    // --- Reads. A watch is a live query, a child of `receiver`, delivering at once and after
    // every change of the tables it reads. ---

    LiveQuery* watchCategories(QObject* receiver,
                               std::function<void(const QList<MenuCategory>&)> onResult,
                               bool activeOnly = false);
    [[nodiscard]] QCoro::Task<QList<MenuCategory>> listCategories();
    LiveQuery* watchProducts(QObject* receiver,
                             std::function<void(const QList<Product>&)> onResult,
                             bool activeOnly = false);
    // The same products as watchProducts (all live ones, in list order), only the columns a
    // list of them shows: one cached statement, for a menu of thousands.
    LiveQuery* watchProductList(QObject* receiver,
                                std::function<void(const QList<ProductListItem>&)> onResult);
    // The live product, or none when it is deleted or unknown.
    [[nodiscard]] QCoro::Task<std::optional<Product>> liveProduct(QString id);
    // Category id → number of live products, active or not; a category without any is absent.
    LiveQuery* watchProductCountByCategory(QObject* receiver,
                                           std::function<void(const QHash<QString, int>&)> onResult);
    // Also of a deleted product: its portions stay live rows.
    [[nodiscard]] QCoro::Task<QList<ProductPortion>> portionsOfProduct(QString productId);
    [[nodiscard]] QCoro::Task<QList<ModifierGroup>> listModifierGroups();
    LiveQuery* watchModifierGroups(QObject* receiver,
                                   std::function<void(const QList<ModifierGroup>&)> onResult);
    // Group id → its live options in order.
    LiveQuery* watchModifiersByGroup(QObject* receiver,
                                     std::function<void(const QHash<QString, QList<Modifier>>&)> onResult);
    [[nodiscard]] QCoro::Task<QList<Modifier>> modifiersOfGroup(QString groupId);
    // The groups linked to the product, in the order the links were made.
    [[nodiscard]] QCoro::Task<QStringList> modifierGroupIdsOfProduct(QString productId);
    // The portions and group links of the whole menu, for a till that adds lines without asking.
    LiveQuery* watchProductChoices(QObject* receiver, std::function<void(const ProductChoices&)> onResult);

    // --- The editors' saves: the row, its children and its translated names in one
    // transaction. Refused, writing nothing: a blank or overlong name or translation, a price
    // out of range, a row (or the chosen category) deleted meanwhile on another device, and the
    // refusals listed at each. ---

    QCoro::Task<Result<QString>> saveCategory(CategoriesCompanion changes,
                                              std::optional<QString> id,
                                              NameTranslations names);
    // The portions get sort orders 0, 1, ... and keep their ids, so ticket lines that point at
    // them stay valid; with portions the base price is the first one's. Links to the selected
    // groups are made in selection order; existing links are kept, dropped ones marked deleted,
    // and groups deleted meanwhile are left out. Also refused: a barcode another live product has.
    QCoro::Task<Result<QString>> saveProduct(ProductsCompanion changes,
                                             std::optional<QString> id,
                                             QStringList groupIds,
                                             QList<PortionEntry> portions,
                                             NameTranslations names);
    // A "CHOICE" group is stored with minimum and maximum 1. Also refused: a negative limit and
    // a minimum above a maximum that is not 0 (no limit): no order could satisfy the group.
    QCoro::Task<Result<QString>> saveModifierGroup(ModifierGroupsCompanion changes,
                                                   std::optional<QString> id,
                                                   QList<ModifierOptionEntry> options,
                                                   NameTranslations names);

    // Refused while the category has live products, active or not.
    QCoro::Task<Result<void>> deleteCategory(QString id);
    // The product alone: its portions and links stay, reached only through it.
    QCoro::Task<void> deleteProduct(QString id);
    // The group, its options and its links to products, in one transaction.
    QCoro::Task<void> deleteModifierGroup(QString id);

    // --- Inside a transaction on the worker, without the checks of the saves above. ---

    QString upsertCategory(Connection& connection,
                           const CategoriesCompanion& changes,
                           std::optional<QString> id) const;
    QString saveProductDetails(Connection& connection,
                               const ProductsCompanion& changes,
                               std::optional<QString> id,
                               const QStringList& groupIds,
                               const QList<PortionEntry>& portions) const;
    QString saveModifierGroupDetails(Connection& connection,
                                     const ModifierGroupsCompanion& changes,
                                     std::optional<QString> id,
                                     const QList<ModifierOptionEntry>& options) const;

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    // The length of the last product list read, so that the next read (of any page) allocates
    // its list once instead of growing it row by row: a growing list of thousands is copied
    // again and again, each time into memory the process touches for the first time.
    std::atomic<qsizetype> m_productListLength = 0;
    std::atomic<qsizetype> m_menuProductsLength = 0; // the same for the menu's full product rows
};
