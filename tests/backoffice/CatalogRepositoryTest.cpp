/*
 * Exercises menu editing against a real database file: categories, products with portions,
 * modifier groups, and the links between them. Each test saves through the repository, then reads
 * back by its queries or by raw SQL where deleted rows or link ids matter. A save without an id
 * creates a row, and one with an id edits it. Several tests delete a row between saves to play
 * another device acting while an editor is open. The last one follows live queries as the data
 * changes.
 */
#include "backoffice/CatalogRepository.h"

#include "BackofficeDbFixture.h"
#include "backoffice/ProductEditorState.h"
#include "backoffice/TranslationRepository.h"
#include "data/LiveQuery.h"

#include <QObject>

namespace {

class CatalogRepositoryTest : public BackofficeDbFixture
{
protected:
    void SetUp() override
    {
        // The repository keeps working on the database and writer made here, so the base setup has
        // to come first.
        BackofficeDbFixture::SetUp();
        m_catalog = std::make_unique<CatalogRepository>(*m_database, *m_writer);
    }

    // Returns the new row's id; the missing id in the call is what makes it an insert.
    QString addCategory(const QString& name, NameTranslations names = {})
    {
        CategoriesCompanion category;
        category.name = name;
        return awaitTask(m_catalog->saveCategory(category, std::nullopt, names)).value();
    }

    // Sets just the category, name and price and leaves other fields unset, so a test adds only
    // what it is about.
    ProductsCompanion product(const QString& categoryId, const QString& name, qint64 price = 0)
    {
        ProductsCompanion changes;
        changes.categoryId = categoryId;
        changes.name = name;
        changes.basePrice = price;
        return changes;
    }

    // The price of 1500 stands only when no portions are given; otherwise the first portion's
    // price takes its place.
    QString addProduct(const QString& categoryId,
                       const QString& name,
                       QList<PortionEntry> portions = {},
                       QStringList groups = {})
    {
        return awaitTask(m_catalog->saveProduct(product(categoryId, name, 1500), std::nullopt, groups,
                                                portions, {}))
            .value();
    }

    QString addGroup(const QString& name, QList<ModifierOptionEntry> options = {})
    {
        ModifierGroupsCompanion group;
        group.name = name;
        return awaitTask(m_catalog->saveModifierGroup(group, std::nullopt, options, {})).value();
    }

    // Dereferences the row unchecked, so the id must belong to a stored product.
    Product productRow(const QString& id)
    {
        return *awaitTask(
            m_database->selectOne(m_database->products(), QStringLiteral("WHERE id = ?"), {id}));
    }

    std::unique_ptr<CatalogRepository> m_catalog;
};

} // namespace

// Follows one product through four saves. The portion list passed in is the complete wanted state:
// an entry with a known id updates that row, one without an id adds a row, and a stored portion
// missing from the list is marked deleted.
TEST_F(CatalogRepositoryTest, ProductSavesReuseStoredPortionIdsAndTakeTheFirstPortionsPrice)
{
    const QString category = addCategory(QStringLiteral("Pizzalar"));
    const QString id = addProduct(category, QStringLiteral("Margarita"),
                                  {{std::nullopt, QStringLiteral("Küçük"), Money(18000)},
                                   {std::nullopt, QStringLiteral("Büyük"), Money(26000)}});
    QList<ProductPortion> portions = awaitTask(m_catalog->portionsOfProduct(id));
    ASSERT_EQ(portions.size(), 2);
    // The helper asked for 1500, but the first portion costs 18000 and wins.
    EXPECT_EQ(productRow(id).basePrice, 18000);
    // The sort order is the position in the list, counted from 0.
    EXPECT_EQ(portions[1].sortOrder, 1);
    // Kept to tell later whether a row was reused or replaced.
    const QString small = portions[0].id;
    const QString large = portions[1].id;

    // The large portion moves first and is renamed in place; the small one goes; a new one comes.
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(
        ProductsCompanion(), id, {},
        {{large, QStringLiteral("Aile"), Money(30000)}, {std::nullopt, QStringLiteral("Orta"), Money(22000)}},
        {})));
    portions = awaitTask(m_catalog->portionsOfProduct(id));
    ASSERT_EQ(portions.size(), 2);
    // Same id with a new name and position: the row was updated, not deleted and inserted again.
    EXPECT_EQ(portions[0].id, large);
    EXPECT_EQ(portions[0].name, QStringLiteral("Aile"));
    EXPECT_EQ(portions[0].sortOrder, 0);
    EXPECT_EQ(portions[1].name, QStringLiteral("Orta"));
    // The base price follows whichever portion is first now, so moving the large one up changes it
    // from 18000 to 30000.
    EXPECT_EQ(productRow(id).basePrice, 30000);
    // Raw SQL, because portionsOfProduct() leaves deleted rows out. The row must still exist with
    // its deletion time, not be gone from the table.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM product_portions WHERE id = ? AND deleted_at IS NOT NULL"),
              {SqlValue(small)}),
        1);

    // A portion deleted on another device meanwhile comes back as a new row with the edit.
    awaitTask(m_writer->softDeleteRow(m_database->productPortions(), large));
    // The editor still holds the old id, which now points to a deleted row. The save must succeed
    // all the same and keep the edit.
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(ProductsCompanion(), id, {},
                                                 {{large, QStringLiteral("Aile"), Money(31000)}}, {})));
    portions = awaitTask(m_catalog->portionsOfProduct(id));
    ASSERT_EQ(portions.size(), 1);
    // A different id shows that the deleted row was not revived.
    EXPECT_NE(portions[0].id, large);
    EXPECT_EQ(portions[0].price, 31000);

    // No portions: all are marked deleted and the single price stands.
    ProductsCompanion single;
    // With an empty portion list nothing overrides the price, so 9900 is stored as given.
    single.basePrice = qint64(9900);
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(single, id, {}, {}, {})));
    EXPECT_TRUE(awaitTask(m_catalog->portionsOfProduct(id)).isEmpty());
    EXPECT_EQ(productRow(id).basePrice, 9900);
}

// Link rows have ids of their own, so the test compares those ids to see whether a save kept a
// link or made a new one.
TEST_F(CatalogRepositoryTest, GroupLinksKeepTheirRowsAndARelinkedGroupGetsANewOne)
{
    const QString category = addCategory(QStringLiteral("Burgerler"));
    const QString sauces = addGroup(QStringLiteral("Soslar"));
    const QString sides = addGroup(QStringLiteral("Yanında"));
    const QString id = addProduct(category, QStringLiteral("Burger"), {}, {sauces});
    // Finds the live link between the product and a group. Deleted links are filtered out, since a
    // relinked pair has an old row as well.
    const auto linkId = [this, id](const QString& group) {
        return awaitTask(m_database->queryValue(
                             QStringLiteral("SELECT id FROM product_modifier_groups WHERE product_id = ? AND "
                                            "group_id = ? AND deleted_at IS NULL"),
                             {id, group}))
            .toText();
    };
    const QString firstLink = linkId(sauces);

    // Adds sides and keeps sauces. The empty companion changes no product column; only the group
    // list differs.
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(ProductsCompanion(), id, {sides, sauces}, {}, {})));
    EXPECT_EQ(linkId(sauces), firstLink);
    // Comes back as sauces, sides although the save named sides first, so the read order does not
    // follow the argument.
    EXPECT_EQ(awaitTask(m_catalog->modifierGroupIdsOfProduct(id)), (QStringList{sauces, sides}));

    // Unlinks sauces and then links it again in two separate saves; in a single save the link
    // would just be kept.
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(ProductsCompanion(), id, {sides}, {}, {})));
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(ProductsCompanion(), id, {sides, sauces}, {}, {})));
    EXPECT_FALSE(linkId(sauces).isEmpty());
    // The relinked group gets a new row; the deleted link stays deleted.
    EXPECT_NE(linkId(sauces), firstLink);

    // A group deleted on another device while the editor was open is not linked again; deleting
    // a group takes its options and links with it.
    const QString drinks =
        addGroup(QStringLiteral("İçecek"), {{std::nullopt, QStringLiteral("Kola"), Money(0)}});
    awaitTask(m_catalog->deleteModifierGroup(drinks));
    // The stale group id is skipped without failing the save, so the editor's other changes are
    // not lost.
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(ProductsCompanion(), id, {sides, sauces, drinks}, {}, {})));
    // Sides and sauces remain; drinks is not among them.
    EXPECT_EQ(awaitTask(m_catalog->modifierGroupIdsOfProduct(id)).size(), 2);
    // Deletes a group that is still linked, so its link has to disappear from the product too.
    awaitTask(m_catalog->deleteModifierGroup(sides));
    EXPECT_EQ(awaitTask(m_catalog->modifierGroupIdsOfProduct(id)), QStringList{sauces});
    // Kola was the only option created here, and it went with its group.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM modifiers WHERE deleted_at IS NULL")), 0);
}

// A category may go only after its products, as they would otherwise point to a deleted row.
TEST_F(CatalogRepositoryTest, ACategoryWithLiveProductsIsNotDeleted)
{
    const QString category = addCategory(QStringLiteral("Tatlılar"));
    ProductsCompanion inactive = product(category, QStringLiteral("Künefe"), 12000);
    // Inactive on purpose: a product that is switched off still blocks the deletion, because it
    // can be edited and switched on again.
    inactive.isActive = false;
    const QString id =
        awaitTask(m_catalog->saveProduct(inactive, std::nullopt, {},
                                         {{std::nullopt, QStringLiteral("Tek"), Money(12000)}}, {}))
            .value();

    const Result<void> refused = awaitTask(m_catalog->deleteCategory(category));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().english,
              QStringLiteral("This category has products; move or delete them first."));
    // The refused delete must leave the category in the list.
    EXPECT_EQ(awaitTask(m_catalog->listCategories()).size(), 1);

    // Deleting the product clears the way; the same call on the category then succeeds.
    awaitTask(m_catalog->deleteProduct(id));
    EXPECT_EQ(awaitTask(m_catalog->portionsOfProduct(id)).size(), 1); // reached only through the product
    EXPECT_TRUE(awaitTask(m_catalog->deleteCategory(category)));
    EXPECT_TRUE(awaitTask(m_catalog->listCategories()).isEmpty());
}

// Checks two rules of group saves: a group of the choice type has its limits forced, and options
// are matched by id just as portions are.
TEST_F(CatalogRepositoryTest, ModifierGroupsStoreChoiceLimitsAndReuseOptionIds)
{
    ModifierGroupsCompanion doneness;
    doneness.name = QStringLiteral("Pişme");
    doneness.type = QString(modifierGroupType::choice);
    // Limits of 0 and 4 do not fit a pick-one group; the save replaces them with 1 and 1 instead
    // of refusing.
    doneness.minSelect = qint64(0);
    doneness.maxSelect = qint64(4);
    const QString group =
        awaitTask(m_catalog->saveModifierGroup(doneness, std::nullopt,
                                               {{std::nullopt, QStringLiteral("Az"), Money(0)},
                                                {std::nullopt, QStringLiteral("Orta"), Money(0)}},
                                               {}))
            .value();
    const ModifierGroup stored = awaitTask(m_catalog->listModifierGroups()).first();
    EXPECT_EQ(stored.minSelect, 1);
    EXPECT_EQ(stored.maxSelect, 1);
    const QList<Modifier> options = awaitTask(m_catalog->modifiersOfGroup(group));
    ASSERT_EQ(options.size(), 2);

    // Keeps the second option with a new price, drops the first by leaving it out, and adds one
    // without an id.
    ASSERT_TRUE(awaitTask(m_catalog->saveModifierGroup(ModifierGroupsCompanion(), group,
                                                       {{options[1].id, QStringLiteral("Orta"), Money(500)},
                                                        {std::nullopt, QStringLiteral("İyi"), Money(0)}},
                                                       {})));
    const QList<Modifier> after = awaitTask(m_catalog->modifiersOfGroup(group));
    ASSERT_EQ(after.size(), 2);
    // The kept option moved from position 1 to 0 under its old id.
    EXPECT_EQ(after[0].id, options[1].id);
    EXPECT_EQ(after[0].priceDelta, 500);
    // The new option takes the second place, so its sort order is 1.
    EXPECT_EQ(after[1].sortOrder, 1);
}

// Runs a table of saves that must each fail with a certain code. The outbox count taken before
// them has to be the same afterwards, since a refused save must not queue anything for syncing
// either.
TEST_F(CatalogRepositoryTest, RefusedSavesSayWhyAndWriteNothing)
{
    const QString category = addCategory(QStringLiteral("İçecekler"));
    ProductsCompanion cola = product(category, QStringLiteral("Kola"), 4000);
    cola.barcode = std::optional<QString>(QStringLiteral("8690000000011"));
    const QString colaId = awaitTask(m_catalog->saveProduct(cola, std::nullopt, {}, {}, {})).value();
    // A deleted category and a deleted product supply the ids that an editor opened earlier would
    // still hold.
    const QString goneCategory = addCategory(QStringLiteral("Eski"));
    ASSERT_TRUE(awaitTask(m_catalog->deleteCategory(goneCategory)));
    const QString goneProduct = addProduct(category, QStringLiteral("Gazoz"));
    awaitTask(m_catalog->deleteProduct(goneProduct));

    struct Case
    {
        const char* what;
        ProductsCompanion changes;
        std::optional<QString> id;
        QList<PortionEntry> portions;
        NameTranslations names;
        const char* code;
    };
    ProductsCompanion sameBarcode = product(category, QStringLiteral("Ayran"), 3000);
    // The spaces are deliberate: the barcode must be trimmed before the duplicate check, or it
    // would pass as different from the stored one.
    sameBarcode.barcode = std::optional<QString>(QStringLiteral(" 8690000000011 "));
    // One below zero, the nearest value outside the lower bound.
    ProductsCompanion negative = product(category, QStringLiteral("Su"), -1);
    ProductsCompanion huge = product(category, QStringLiteral("Su"), 10'000'000'000);
    ProductsCompanion badVat = product(category, QStringLiteral("Su"), 100);
    // The rate is in basis points, so 10000 is 100 % and 10001 is the first value above it.
    badVat.kdvRateBp = std::optional<qint64>(10001);
    // Apart from the point under test the values are valid, so the code can be traced to a single
    // cause. Only the last case passes an id, as an edit of a deleted product; the others are new
    // products.
    const Case cases[] = {
        {"duplicate barcode", sameBarcode, std::nullopt, {}, {}, "DUPLICATE_BARCODE"},
        {"blank name", product(category, QStringLiteral("  "), 100), std::nullopt, {}, {}, "REQUIRED"},
        {"overlong translation",
         product(category, QStringLiteral("Su"), 100),
         std::nullopt,
         {},
         NameTranslations{{QStringLiteral("en"), QString(101, QLatin1Char('w'))}},
         "TOO_LONG"},
        {"negative price", negative, std::nullopt, {}, {}, "PRICE_RANGE"},
        {"price too high", huge, std::nullopt, {}, {}, "PRICE_RANGE"},
        {"portion price too high",
         product(category, QStringLiteral("Su"), 100),
         std::nullopt,
         {{std::nullopt, QStringLiteral("Büyük"), Money(10'000'000'000)}},
         {},
         "PRICE_RANGE"},
        {"blank portion name",
         product(category, QStringLiteral("Su"), 100),
         std::nullopt,
         {{std::nullopt, QStringLiteral(" "), Money(100)}},
         {},
         "REQUIRED"},
        {"VAT above 100 %", badVat, std::nullopt, {}, {}, "VAT_RANGE"},
        {"category deleted meanwhile",
         product(goneCategory, QStringLiteral("Su"), 100),
         std::nullopt,
         {},
         {},
         "CATEGORY_DELETED"},
        {"product deleted meanwhile",
         product(category, QStringLiteral("Gazoz"), 100),
         goneProduct,
         {},
         {},
         "ROW_DELETED"},
    };
    // Taken after the preparation, whose own saves and deletes also use the write context.
    const qint64 outbox = outboxRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QString> result =
            awaitTask(m_catalog->saveProduct(c.changes, c.id, {}, c.portions, c.names));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
    }
    ModifierGroupsCompanion inverted;
    inverted.name = QStringLiteral("Soslar");
    // At least 3 but at most 1 can't be met. Unlike the choice type above, this is refused and not
    // adjusted.
    inverted.minSelect = qint64(3);
    inverted.maxSelect = qint64(1);
    const Result<QString> group = awaitTask(m_catalog->saveModifierGroup(inverted, std::nullopt, {}, {}));
    ASSERT_FALSE(group.ok());
    EXPECT_EQ(group.error().code, QStringLiteral("SELECTION_RANGE"));
    // Covers the product cases and the group save together.
    EXPECT_EQ(outboxRows(), outbox);

    // The product keeps its own barcode on an edit; a blank barcode is stored as none.
    ProductsCompanion keep;
    // The duplicate check must leave out the product being edited, or it would clash with itself
    // on every save.
    keep.barcode = std::optional<QString>(QStringLiteral("8690000000011"));
    EXPECT_TRUE(awaitTask(m_catalog->saveProduct(keep, colaId, {}, {}, {})));
    ProductsCompanion blank;
    // Blank counts as no barcode. Stored as text, it would make two products without a barcode
    // look like duplicates.
    blank.barcode = std::optional<QString>(QStringLiteral("   "));
    EXPECT_TRUE(awaitTask(m_catalog->saveProduct(blank, colaId, {}, {}, {})));
    EXPECT_FALSE(productRow(colaId).barcode.has_value());
}

// The row and its translations go through one save, so they must succeed or fail as a unit.
TEST_F(CatalogRepositoryTest, ARowAndItsTranslatedNamesAreSavedTogether)
{
    // Both names carry outer spaces, which the save has to trim from the main name and from the
    // translation.
    const QString category =
        addCategory(QStringLiteral("  Çorbalar "), {{QStringLiteral("en"), QStringLiteral(" Soups ")}});
    // A separate repository on the same database reads the names back, which shows that they were
    // really stored.
    TranslationRepository translations(*m_database, *m_writer);
    EXPECT_EQ(awaitTask(translations.loadNameTranslations(QStringLiteral("category"), category)),
              (NameTranslations{{QStringLiteral("en"), QStringLiteral("Soups")}}));
    EXPECT_EQ(awaitTask(m_catalog->listCategories()).first().name, QStringLiteral("Çorbalar"));

    // A save refused after the row was written rolls the row back with the names.
    CategoriesCompanion renamed;
    renamed.name = QStringLiteral("Sıcaklar");
    // The new main name is valid on its own; the translation of 101 characters is what makes the
    // save fail.
    const Result<QString> refused = awaitTask(
        m_catalog->saveCategory(renamed, category, {{QStringLiteral("en"), QString(101, QLatin1Char('x'))}}));
    ASSERT_FALSE(refused.ok());
    // Still the old name, so the valid half was not kept.
    EXPECT_EQ(awaitTask(m_catalog->listCategories()).first().name, QStringLiteral("Çorbalar"));
}

// Registers five live queries on one receiver, changes the data, and waits for the deliveries to
// settle. Each callback replaces its earlier result, so the checks look at the final state and not
// at how many deliveries it took.
TEST_F(CatalogRepositoryTest, ListsFollowChangesInSortOrderThenName)
{
    const QString drinks = addCategory(QStringLiteral("İçecekler"));
    const QString soups = addCategory(QStringLiteral("Çorbalar"));
    CategoriesCompanion first;
    // Puts drinks ahead of soups; by name alone Çorbalar would come first, so the sort order has
    // to win.
    first.sortOrder = qint64(-1);
    ASSERT_TRUE(awaitTask(m_catalog->saveCategory(first, drinks, {})));

    QObject receiver;
    QStringList names;
    QStringList activeNames;
    QHash<QString, int> counts;
    // Each delivery is the whole list, so the old names are cleared before the new ones are added.
    m_catalog->watchCategories(&receiver, [&](const QList<MenuCategory>& rows) {
        names.clear();
        for (const MenuCategory& row : rows)
            names.append(row.name);
    });
    // The closing true limits this watch to active products; the later watch without it gets the
    // inactive ones as well.
    m_catalog->watchProducts(
        &receiver,
        [&](const QList<Product>& rows) {
            activeNames.clear();
            for (const Product& row : rows)
                activeNames.append(row.name);
        },
        true);
    m_catalog->watchProductCountByCategory(&receiver,
                                           [&](const QHash<QString, int>& value) { counts = value; });
    QList<Product> all;
    QList<ProductListItem> listed;
    m_catalog->watchProducts(&receiver, [&](const QList<Product>& rows) { all = rows; });
    m_catalog->watchProductList(&receiver, [&](const QList<ProductListItem>& rows) { listed = rows; });
    // Waits for the first delivery before the order is checked.
    ASSERT_TRUE(waitUntil([&] { return names.size() == 2; }));
    EXPECT_EQ(names, (QStringList{QStringLiteral("İçecekler"), QStringLiteral("Çorbalar")}));

    addProduct(soups, QStringLiteral("Mercimek"));
    ProductsCompanion hidden = product(soups, QStringLiteral("Ezogelin"), 100);
    // The inactive product also has a barcode, so the list comparison below meets both a filled
    // and an empty one.
    hidden.isActive = false;
    hidden.barcode = std::optional<QString>(QStringLiteral("869"));
    ASSERT_TRUE(awaitTask(m_catalog->saveProduct(hidden, std::nullopt, {}, {}, {})));
    // Added and then deleted, to show that neither the counts nor the lists hold on to it.
    const QString gone = addProduct(drinks, QStringLiteral("Ayran"));
    awaitTask(m_catalog->deleteProduct(gone));
    // Inactive products count, deleted ones do not; the active list leaves the inactive out.
    EXPECT_TRUE(waitUntil([&] {
        // Soups counts 2, Mercimek and the inactive Ezogelin. Drinks has no entry at all, not a
        // zero, because its only product was deleted.
        return counts == QHash<QString, int>{{soups, 2}} &&
               activeNames == QStringList{QStringLiteral("Mercimek")};
    }));
    // The products list holds the same rows in the same order as the whole rows.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 2 && listed.size() == 2; }));
    // Compares position by position, so a difference in order fails just like a difference in
    // content.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Product& row = all[i];
        EXPECT_EQ(listed[i], (ProductListItem{row.id, row.categoryId, row.name, row.barcode, row.basePrice,
                                              row.isActive}));
    }
    // Ezogelin is first although it was added later: the products are ordered by name here.
    EXPECT_EQ(listed[0].barcode, std::optional<QString>(QStringLiteral("869")));
    EXPECT_FALSE(listed[0].isActive);
    EXPECT_EQ(listed[1].barcode, std::nullopt);
}
