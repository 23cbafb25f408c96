/*
 * Reads and edits the menu: categories, products with their portions, and modifier groups with
 * their options. The watch methods register a query that delivers its result to a receiver, and
 * the others return tasks. A save runs as one transaction: it checks and normalises the input,
 * confirms that the rows it refers to are still live, writes the main row, then its children and
 * links, and last the translated names, which need the row's id. A failed check throws a refusal
 * out of the transaction body. Deleting only marks rows, so the reads here filter on an empty
 * deleted_at.
 */
#include "backoffice/CatalogRepository.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/FieldRules.h"
#include "backoffice/ProductEditorState.h"
#include "backoffice/RefusableTransaction.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"
#include "data/AppDatabase.h"
#include "data/SqlText.h"
#include "data/tables/ProductModifierGroupsTable.h"
#include "sync/SyncWriteContext.h"

#include <QSet>

#include <utility>

namespace {

// In basis points, hundredths of a percent: 10000 is 100%, and a rate of 20% is stored as 2000.
constexpr qint64 maxVatRateBp = 10000;

// Turns the error a check returns into an exception, so the rest of the transaction body, with its
// writes, does not run.
void refuseIf(const std::optional<UserError>& error)
{
    if (error)
        throw Refusal(*error);
}

// A row marked deleted and an id that was never stored both give false.
template <typename Table> bool isLiveRow(Connection& connection, const Table& table, const QString& id)
{
    return connection.selectOne(table, u"WHERE id = ? AND deleted_at IS NULL", {id}).has_value();
}

// An edited row must still be live: writing to a row deleted on another device would keep it
// deleted and lose the edit without a word.
template <typename Table>
void requireLiveRow(Connection& connection, const Table& table, const std::optional<QString>& id)
{
    // No id means a new row, which has nothing to be checked against.
    if (id && !isLiveRow(connection, table, *id))
        throw Refusal(refusal(BackofficeRefusal::rowDeleted,
                              QStringLiteral("Bu kayıt başka bir cihazda silinmiş."),
                              QStringLiteral("This record was deleted on another device.")));
}

// The row's own name: required on a new row, checked and trimmed when given.
template <typename Companion> void checkName(Companion& changes, const std::optional<QString>& id)
{
    // An edit may leave the name out and so keep the stored one; only a new row is refused without
    // it. The trimmed name goes back into `changes`, so this has to run before the row is written.
    if (!changes.name.present()) {
        if (!id)
            throw Refusal(requiredFieldError());
        return;
    }
    refuseIf(checkRequiredName(changes.name.value()));
    changes.name = changes.name.value().trimmed();
}

void checkTranslations(const NameTranslations& names)
{
    // Translations go through the optional check, not the required one, and are passed on
    // untrimmed.
    for (const QString& text : names)
        refuseIf(checkOptionalName(text));
}

void checkVatRate(qint64 basisPoints)
{
    // Both ends are allowed: 0 and 10000 pass, -1 and 10001 are refused.
    if (basisPoints < 0 || basisPoints > maxVatRateBp)
        throw Refusal(refusal(BackofficeRefusal::vatRange,
                              QStringLiteral("KDV oranı %0 ile %100 arasında olmalı"),
                              QStringLiteral("The VAT rate must be between 0% and 100%")));
}

// Makes `entries` the live children of one parent, in order (sort order 0, 1, ...). An entry
// that carries the id of a live child updates it in place, so ticket lines that point at it stay
// valid; live children no entry carries are marked deleted. An id that is not a live child
// (deleted meanwhile on another device) is written as a new row, so the edit is not lost in a
// deleted one.
template <typename Table, typename Entry, typename MakeRow>
void saveChildren(Connection& connection,
                  SyncWriteContext& writer,
                  const Table& table,
                  QStringView ofParent,
                  const QString& parentId,
                  const QList<Entry>& entries,
                  MakeRow makeRow)
{
    // `ofParent` must take the parent id as its one parameter and select live rows only, because
    // whatever it returns is treated as live below. Suppose A, B and C are stored and the entries
    // are C, a new one, A, and X, which is gone. B is marked deleted, C is updated at position 0,
    // the new entry is inserted at 1, A is updated at 2, and X is inserted as a new row at 3.
    const auto stored = connection.select(table, ofParent, {parentId});
    QSet<QString> carried;
    for (const Entry& entry : entries) {
        if (entry.id)
            carried.insert(*entry.id);
    }
    // The ids that are both carried by an entry and still live; only these may be updated in
    // place.
    QSet<QString> reusable;
    for (const auto& child : stored) {
        if (carried.contains(child.id))
            reusable.insert(child.id);
        else
            writer.softDeleteRow(connection, table, child.id);
    }
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const Entry& entry = entries[k];
        // remove() is true only the first time, so a second entry with the same id becomes a row
        // of its own instead of overwriting the first.
        const bool reused = entry.id && reusable.remove(*entry.id); // an id given twice is reused once
        writer.recordUpsert(connection, table, makeRow(entry, qint64(k)), reused ? entry.id : std::nullopt);
    }
}

// Every list of the menu runs by sort order, then name; the rowid keeps rows equal in both in
// the order they were stored.
const QString listOrder = QStringLiteral("ORDER BY sort_order, name, rowid");

// The address that keys the products list's kept statement.
const char productListScope = 0;

// `lastLength`, when given, keeps the length of the last read so that the next one allocates its
// list once, with room for a few rows more.
template <typename Table>
LiveQuery* watchMenuRows(AppDatabase& database,
                         const Table& table,
                         bool activeOnly,
                         QObject* receiver,
                         std::function<void(const QList<typename Table::Row>&)> onResult,
                         std::atomic<qsizetype>* lastLength = nullptr)
{
    // The pieces are joined as plain text, so each needs its trailing space before the next one.
    const QString clauses = QStringLiteral("WHERE deleted_at IS NULL ") +
                            (activeOnly ? QStringLiteral("AND is_active = 1 ") : QString()) + listOrder;
    // The query holds the table by reference, so the table must outlive the watch; the clauses are
    // copied because this function returns before later runs of the query.
    return database.watch(
        {table},
        [&table, clauses, lastLength](Connection& connection) {
            // Leaves a sixteenth plus 16 rows spare: after a read of 320 rows the next one asks
            // for 320 + 20 + 16 = 356. The first read, with nothing kept yet, passes 0 and gives
            // no hint. Relaxed ordering is enough, as a stale length affects only the allocation
            // and not the rows.
            const qsizetype expected = lastLength ? lastLength->load(std::memory_order_relaxed) : 0;
            auto rows =
                connection.select(table, clauses, {}, expected > 0 ? expected + expected / 16 + 16 : 0);
            if (lastLength)
                lastLength->store(rows.size(), std::memory_order_relaxed);
            return rows;
        },
        receiver, std::move(onResult));
}

} // namespace

CatalogRepository::CatalogRepository(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

LiveQuery* CatalogRepository::watchCategories(QObject* receiver,
                                              std::function<void(const QList<MenuCategory>&)> onResult,
                                              bool activeOnly)
{
    return watchMenuRows(m_database, m_database.categories(), activeOnly, receiver, std::move(onResult));
}

QCoro::Task<QList<MenuCategory>> CatalogRepository::listCategories()
{
    return m_database.select(m_database.categories(),
                             QStringLiteral("WHERE deleted_at IS NULL ") + listOrder);
}

LiveQuery* CatalogRepository::watchProducts(QObject* receiver,
                                            std::function<void(const QList<Product>&)> onResult,
                                            bool activeOnly)
{
    // Watches with and without `activeOnly` share this one length, so the hint follows whichever
    // of them read last. It is only a capacity, so a mismatch leaves the result unchanged.
    return watchMenuRows(m_database, m_database.products(), activeOnly, receiver, std::move(onResult),
                         &m_menuProductsLength);
}

// Feeds the products list with six columns instead of whole product rows. The statement is kept on
// the connection under a key made of the scope's address and the table's layout, so another query
// that wants a kept statement on the same table needs a scope address of its own.
LiveQuery* CatalogRepository::watchProductList(QObject* receiver,
                                               std::function<void(const QList<ProductListItem>&)> onResult)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.products()},
        [&db, &length = m_productListLength](Connection& connection) {
            const TableLayout& layout = db.products().layout();
            Statement& statement =
                connection.cachedStatement(StatementKey{&productListScope, &layout, 0, 0}, [&db] {
                    // The order of the columns is fixed by the indexes 0 to 5 read below; a column
                    // added or moved here must be changed there too. The text takes no parameters,
                    // so the kept statement can be run again as it is.
                    return QStringLiteral(
                               "SELECT id, category_id, name, barcode, base_price, is_active FROM %1 "
                               "WHERE deleted_at IS NULL ")
                               .arg(quoteIdentifier(db.products().actualTableName())) +
                           listOrder;
                });
            QList<ProductListItem> items;
            // Room for a few rows more than last time: a product added grows nothing.
            const qsizetype expected = length.load(std::memory_order_relaxed);
            // A last length of 500 reserves 500 + 31 + 16 = 547 places.
            if (expected > 0)
                items.reserve(expected + expected / 16 + 16);
            connection.forEachRow(statement, [&items](const RowCursor& row) {
                ProductListItem item;
                item.id = row.text(0);
                item.categoryId = row.text(1);
                item.name = row.text(2);
                // A NULL barcode leaves the field unset, so that a product without one is not
                // shown as having an empty one.
                if (!row.isNull(3))
                    item.barcode = row.text(3);
                item.basePrice = row.integer(4);
                item.isActive = row.integer(5) != 0;
                items.append(std::move(item));
            });
            length.store(items.size(), std::memory_order_relaxed);
            return items;
        },
        receiver, std::move(onResult));
}

// Gives nothing both for an unknown id and for a product marked deleted, so the caller cannot tell
// the two apart.
QCoro::Task<std::optional<Product>> CatalogRepository::liveProduct(QString id)
{
    SqlParams params{SqlValue(std::move(id))};
    return m_database.selectOne(m_database.products(), QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                std::move(params));
}

LiveQuery* CatalogRepository::watchProductCountByCategory(
    QObject* receiver,
    std::function<void(const QHash<QString, int>&)> onResult)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.products()},
        [&db](Connection& connection) {
            // GROUP BY yields no row for a category without live products, so such a category is
            // missing from the hash and a reader has to take a missing key as 0. Inactive products
            // are counted, since only the deletion mark is tested.
            QHash<QString, int> counts;
            const QList<ResultRow> rows = connection.query(
                QStringLiteral(
                    "SELECT category_id, COUNT(*) FROM %1 WHERE deleted_at IS NULL GROUP BY category_id")
                    .arg(quoteIdentifier(db.products().actualTableName())));
            for (const ResultRow& row : rows)
                counts.insert(row.at(0).toText(), int(row.at(1).toInteger()));
            return counts;
        },
        receiver, std::move(onResult));
}

QCoro::Task<QList<ProductPortion>> CatalogRepository::portionsOfProduct(QString productId)
{
    // Equal sort orders fall back to the order of storing, not to the name as in the menu's main
    // lists.
    SqlParams params{SqlValue(productId)};
    return m_database.select(
        m_database.productPortions(),
        QStringLiteral("WHERE product_id = ? AND deleted_at IS NULL ORDER BY sort_order, rowid"), params);
}

QCoro::Task<QList<ModifierGroup>> CatalogRepository::listModifierGroups()
{
    return m_database.select(m_database.modifierGroups(),
                             QStringLiteral("WHERE deleted_at IS NULL ") + listOrder);
}

LiveQuery* CatalogRepository::watchModifierGroups(QObject* receiver,
                                                  std::function<void(const QList<ModifierGroup>&)> onResult)
{
    // Inactive groups are included.
    return watchMenuRows(m_database, m_database.modifierGroups(), false, receiver, std::move(onResult));
}

LiveQuery* CatalogRepository::watchModifiersByGroup(
    QObject* receiver,
    std::function<void(const QHash<QString, QList<Modifier>>&)> onResult)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.modifiers()},
        [&db](Connection& connection) {
            // One query reads the options of all groups, already sorted; appending them in turn
            // keeps that order within each group. A group without live options gets no key.
            QHash<QString, QList<Modifier>> byGroup;
            const auto rows =
                connection.select(db.modifiers(), u"WHERE deleted_at IS NULL ORDER BY sort_order, rowid");
            for (const Modifier& row : rows)
                byGroup[row.groupId].append(row);
            return byGroup;
        },
        receiver, std::move(onResult));
}

QCoro::Task<QList<Modifier>> CatalogRepository::modifiersOfGroup(QString groupId)
{
    SqlParams params{SqlValue(groupId)};
    return m_database.select(
        m_database.modifiers(),
        QStringLiteral("WHERE group_id = ? AND deleted_at IS NULL ORDER BY sort_order, rowid"), params);
}

LiveQuery* CatalogRepository::watchProductChoices(QObject* receiver,
                                                  std::function<void(const ProductChoices&)> onResult)
{
    const AppDatabase& db = m_database;
    // Both tables are named, because a change to either the portions or the group links can change
    // the result.
    return m_database.watch(
        {db.productPortions(), db.productModifierGroups()},
        [&db](Connection& connection) {
            ProductChoices choices;
            // The loop takes a non-const reference so that each portion can be moved out of the
            // temporary list, which lives until the loop ends. A product without portions gets no
            // key, and for the links only the fact that a product has one is kept.
            for (ProductPortion& portion :
                 connection.select(db.productPortions(),
                                   u"WHERE deleted_at IS NULL ORDER BY product_id, sort_order, rowid"))
                choices.portions[portion.productId].append(std::move(portion));
            for (const ProductModifierGroup& link :
                 connection.select(db.productModifierGroups(), u"WHERE deleted_at IS NULL"))
                choices.withGroups.insert(link.productId);
            return choices;
        },
        receiver, std::move(onResult));
}

QCoro::Task<QStringList> CatalogRepository::modifierGroupIdsOfProduct(QString productId)
{
    const AppDatabase& db = m_database;
    return m_database.run([&db, productId](Connection& connection) {
        QStringList ids;
        // Follows the order in which the links were stored, not their sort order. When a group is
        // linked twice, the first link decides its place and the later one is skipped.
        const auto links =
            connection.select(db.productModifierGroups(),
                              u"WHERE product_id = ? AND deleted_at IS NULL ORDER BY rowid", {productId});
        for (const ProductModifierGroup& link : links) {
            if (!ids.contains(link.groupId))
                ids.append(link.groupId);
        }
        return ids;
    });
}

QCoro::Task<Result<QString>> CatalogRepository::saveCategory(CategoriesCompanion changes,
                                                             std::optional<QString> id,
                                                             NameTranslations names)
{
    const CatalogRepository* self = this;
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The arguments are copied into the body because it can run after this method has returned its
    // task. The body is mutable because the name check rewrites its copy of `changes`. The
    // repository, database and writer are held by pointer or reference and must live until the
    // task ends.
    return refusableTransaction(m_database,
                                [self, &db, &writer, changes, id, names](Connection& connection) mutable {
                                    checkName(changes, id);
                                    checkTranslations(names);
                                    if (changes.kdvRateBp.present())
                                        checkVatRate(changes.kdvRateBp.value());
                                    // Tested inside the same transaction as the write, so the row
                                    // cannot be deleted between the check and the update.
                                    requireLiveRow(connection, db.categories(), id);
                                    const QString saved = self->upsertCategory(connection, changes, id);
                                    // Comes after the upsert, because a new category has no id to
                                    // attach the translations to before it.
                                    TranslationRepository::writeNameTranslations(
                                        connection, db, writer, translationEntity::category, saved, names);
                                    return saved;
                                });
}

// Saves a product together with its complete lists of portions and modifier groups. Both lists
// replace what is stored: a live portion or link that the caller leaves out is marked deleted, so
// an editor has to pass back the ones it wants to keep.
QCoro::Task<Result<QString>> CatalogRepository::saveProduct(ProductsCompanion changes,
                                                            std::optional<QString> id,
                                                            QStringList groupIds,
                                                            QList<PortionEntry> portions,
                                                            NameTranslations names)
{
    const CatalogRepository* self = this;
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    auto body = [self, &db, &writer, changes, id, groupIds, portions, names](Connection& connection) mutable {
        checkName(changes, id);
        checkTranslations(names);
        // Taken by reference so that the trimmed names end up in the list that is saved later.
        for (PortionEntry& portion : portions) {
            refuseIf(checkRequiredName(portion.name));
            refuseIf(checkCatalogPrice(portion.price));
            portion.name = portion.name.trimmed();
        }
        // With portions, the first one sets the base price and overrides any price in `changes`:
        // portions of 1250 and 1800 minor units give a base price of 1250. Putting the portions in
        // another order can therefore change it.
        if (!portions.isEmpty())
            changes.basePrice = portions.first().price.amountMinor();
        // Only a new product gets the default of 0; an edit that names no price and has no
        // portions keeps the stored one.
        if (!id && !changes.basePrice.present())
            changes.basePrice = qint64(0);
        if (changes.basePrice.present())
            refuseIf(checkCatalogPrice(Money(changes.basePrice.value())));
        // Two levels of absence: a rate not present leaves the stored one alone, while a present
        // but empty one is written as empty. Neither has a number to check.
        if (changes.kdvRateBp.present() && changes.kdvRateBp.value())
            checkVatRate(*changes.kdvRateBp.value());
        requireLiveRow(connection, db.products(), id);
        // A new product must name its category. An edit may leave it out, and the category is then
        // neither changed nor looked up.
        if (!id && !changes.categoryId.present())
            throw Refusal(requiredFieldError());
        if (changes.categoryId.present() &&
            !isLiveRow(connection, db.categories(), changes.categoryId.value()))
            throw Refusal(refusal(
                BackofficeRefusal::categoryDeleted,
                QStringLiteral("Seçilen kategori başka bir cihazda silinmiş; başka bir kategori seçin."),
                QStringLiteral("The chosen category was deleted on another device; choose another one.")));
        if (changes.barcode.present()) {
            // A missing value and one of blanks only both become empty here and are stored as NULL
            // below, so products without a barcode never count as duplicates of each other.
            const QString barcode = changes.barcode.value().value_or(QString()).trimmed();
            refuseIf(checkOptionalName(barcode));
            changes.barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
            // The product being edited is excluded by its id, or saving it with its own barcode
            // unchanged would be refused. An inactive product still holds its barcode; one marked
            // deleted gives it up.
            const std::optional<Product> holder =
                barcode.isEmpty()
                    ? std::nullopt
                    : connection.selectOne(db.products(),
                                           u"WHERE barcode = ? AND deleted_at IS NULL AND id <> ? LIMIT 1",
                                           {barcode, id.value_or(QString())});
            if (holder)
                throw Refusal(refusal(
                    BackofficeRefusal::duplicateBarcode,
                    QStringLiteral("Bu barkod başka bir üründe kayıtlı: %1").arg(holder->name),
                    QStringLiteral("Another product already has this barcode: %1").arg(holder->name)));
        }
        // Groups deleted on another device while the editor was open are not linked again.
        QStringList liveGroups;
        // Repeated ids are dropped and the first of each keeps its place, since the position in
        // this list becomes the sort order of a new link.
        for (const QString& groupId : groupIds) {
            if (!liveGroups.contains(groupId) && isLiveRow(connection, db.modifierGroups(), groupId))
                liveGroups.append(groupId);
        }
        // Everything above only checks and normalises; the writes start here, so a refusal comes
        // before anything is written.
        const QString saved = self->saveProductDetails(connection, changes, id, liveGroups, portions);
        TranslationRepository::writeNameTranslations(connection, db, writer, translationEntity::product,
                                                     saved, names);
        return saved;
    };
    return refusableTransaction(m_database, std::move(body));
}

QCoro::Task<Result<QString>> CatalogRepository::saveModifierGroup(ModifierGroupsCompanion changes,
                                                                  std::optional<QString> id,
                                                                  QList<ModifierOptionEntry> options,
                                                                  NameTranslations names)
{
    const CatalogRepository* self = this;
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    auto body = [self, &db, &writer, changes, id, options, names](Connection& connection) mutable {
        checkName(changes, id);
        checkTranslations(names);
        // Names and price differences are checked for the whole list before the first write, so
        // one bad option refuses the entire save.
        for (ModifierOptionEntry& option : options) {
            refuseIf(checkRequiredName(option.name));
            refuseIf(checkCatalogPrice(option.priceDelta));
            option.name = option.name.trimmed();
        }
        // A group of this type takes exactly one option, so both limits are set to 1 over whatever
        // the caller passed, and the checks below then pass.
        if (changes.type.present() && changes.type.value() == modifierGroupType::choice) {
            changes.minSelect = qint64(1);
            changes.maxSelect = qint64(1);
        }
        // A limit that `changes` leaves out counts as 0 in these checks and stays absent from the
        // write.
        const qint64 minimum = changes.minSelect.present() ? changes.minSelect.value() : 0;
        const qint64 maximum = changes.maxSelect.present() ? changes.maxSelect.value() : 0;
        if (minimum < 0 || maximum < 0)
            throw Refusal(refusal(BackofficeRefusal::selectionNegative,
                                  QStringLiteral("0 veya daha büyük olmalı"),
                                  QStringLiteral("Must be 0 or more")));
        // A maximum of 0 sets no ceiling for this check: a minimum of 3 passes with a maximum of 0
        // and is refused with a maximum of 2.
        if (maximum > 0 && minimum > maximum)
            throw Refusal(refusal(BackofficeRefusal::selectionRange,
                                  QStringLiteral("En az seçim en çok seçimden büyük olamaz"),
                                  QStringLiteral("The minimum cannot be above the maximum")));
        requireLiveRow(connection, db.modifierGroups(), id);
        const QString saved = self->saveModifierGroupDetails(connection, changes, id, options);
        TranslationRepository::writeNameTranslations(connection, db, writer, translationEntity::modifierGroup,
                                                     saved, names);
        return saved;
    };
    return refusableTransaction(m_database, std::move(body));
}

QCoro::Task<Result<void>> CatalogRepository::deleteCategory(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // Counted and removed in one transaction, so a product added meanwhile cannot be orphaned.
    return refusableTransaction(m_database, [&db, &writer, id](Connection& connection) {
        // Inactive products count too, so a category that looks empty on a list of active products
        // can still be refused.
        const qint64 products =
            connection
                .queryValue(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE category_id = ? AND deleted_at IS NULL")
                        .arg(quoteIdentifier(db.products().actualTableName())),
                    {id})
                .toInteger();
        if (products > 0)
            throw Refusal(refusal(BackofficeRefusal::categoryHasProducts,
                                  QStringLiteral("Kategoride ürün var; önce ürünleri taşıyın veya silin."),
                                  QStringLiteral("This category has products; move or delete them first.")));
        writer.softDeleteRow(connection, db.categories(), id);
    });
}

// Writes the mark on the product's own row only; its portions and group links are not touched
// here. The id that the writer's task returns is dropped.
QCoro::Task<void> CatalogRepository::deleteProduct(QString id)
{
    QCoro::Task<QString> removing = m_writer.softDeleteRow(m_database.products(), std::move(id));
    co_await std::move(removing);
}

// Removes the group with its options and its links to products in one transaction. The links have
// to go too, because modifierGroupIdsOfProduct reads live links without checking that their group
// is still live.
QCoro::Task<void> CatalogRepository::deleteModifierGroup(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.transaction([&db, &writer, id](Connection& connection) {
        const auto options =
            connection.select(db.modifiers(), u"WHERE group_id = ? AND deleted_at IS NULL", {id});
        for (const Modifier& option : options)
            writer.softDeleteRow(connection, db.modifiers(), option.id);
        const auto links =
            connection.select(db.productModifierGroups(), u"WHERE group_id = ? AND deleted_at IS NULL", {id});
        for (const ProductModifierGroup& link : links)
            writer.softDeleteRow(connection, db.productModifierGroups(), link.id);
        writer.softDeleteRow(connection, db.modifierGroups(), id);
    });
}

QString CatalogRepository::upsertCategory(Connection& connection,
                                          const CategoriesCompanion& changes,
                                          std::optional<QString> id) const
{
    // Works on the caller's connection and so inside its transaction. The returned id is needed
    // for a new category, whose caller has none yet.
    return m_writer.recordUpsert(connection, m_database.categories(), changes, std::move(id));
}

QString CatalogRepository::saveProductDetails(Connection& connection,
                                              const ProductsCompanion& changes,
                                              std::optional<QString> id,
                                              const QStringList& groupIds,
                                              const QList<PortionEntry>& portions) const
{
    const AppDatabase& db = m_database;
    // The product row comes first, because portions and links store its id, which for a new
    // product is known only from this call.
    const QString product = m_writer.recordUpsert(connection, db.products(), changes, std::move(id));

    // An empty list marks every live portion of the product deleted. The row maker may hold
    // `product` by reference, as it is called only while saveChildren runs.
    saveChildren(connection, m_writer, db.productPortions(), u"WHERE product_id = ? AND deleted_at IS NULL",
                 product, portions, [&product](const PortionEntry& entry, qint64 position) {
                     ProductPortionsCompanion row;
                     row.productId = product;
                     row.name = entry.name;
                     row.price = entry.price.amountMinor();
                     row.sortOrder = position;
                     return row;
                 });

    // Links: dropped groups are marked deleted; new ones get a row in selection order; existing
    // links are not written, so they keep their sort order.
    QSet<QString> linked;
    const auto links = connection.select(db.productModifierGroups(),
                                         u"WHERE product_id = ? AND deleted_at IS NULL", {product});
    // Suppose the stored links are A, B and B again, and the chosen groups are B, C and D. A is
    // dropped as no longer chosen, the second B as a duplicate, and the first B is kept. The loop
    // below then adds C and D.
    for (const ProductModifierGroup& link : links) {
        if (!groupIds.contains(link.groupId) || linked.contains(link.groupId))
            m_writer.softDeleteRow(connection, db.productModifierGroups(), link.id);
        else
            linked.insert(link.groupId);
    }
    for (qsizetype k = 0; k < groupIds.size(); ++k) {
        if (linked.contains(groupIds[k]))
            continue;
        ProductModifierGroupsCompanion link;
        link.productId = product;
        link.groupId = groupIds[k];
        // The position in the whole chosen list, not among the new links: with B, C and D chosen
        // and B already linked, C gets 1 and D gets 2.
        link.sortOrder = qint64(k);
        m_writer.recordUpsert(connection, db.productModifierGroups(), link);
        // Noted at once, so a group id repeated in the list does not get a second link.
        linked.insert(groupIds[k]);
    }
    return product;
}

QString CatalogRepository::saveModifierGroupDetails(Connection& connection,
                                                    const ModifierGroupsCompanion& changes,
                                                    std::optional<QString> id,
                                                    const QList<ModifierOptionEntry>& options) const
{
    const AppDatabase& db = m_database;
    // Written before the options for the same reason as a product before its portions: each option
    // stores the group's id.
    const QString group = m_writer.recordUpsert(connection, db.modifierGroups(), changes, std::move(id));

    // The options are matched by id, so one that is renamed or moved keeps its row, while a live
    // option missing from the list is marked deleted.
    saveChildren(connection, m_writer, db.modifiers(), u"WHERE group_id = ? AND deleted_at IS NULL", group,
                 options, [&group](const ModifierOptionEntry& entry, qint64 position) {
                     ModifiersCompanion row;
                     row.groupId = group;
                     row.name = entry.name;
                     row.priceDelta = entry.priceDelta.amountMinor();
                     row.sortOrder = position;
                     return row;
                 });
    return group;
}
