/*
 * Tests the products screen from the list and its filter to the editor and the stored product. The
 * fixture holds a seeded database, a window and manual timers; its helpers search, open a row,
 * fill fields and save, then read the product back. Some tests write a barcode straight to the
 * database first and then work through the screen. Saves and form changes finish asynchronously,
 * so a test waits for a field or for the editor to close before its next step.
 */
#include "backoffice/ui/ProductsScreen.h"

#include "ListScreenProbe.h"
#include "backoffice/CatalogRepository.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SearchField.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class ProductsScreenTest : public ::testing::Test
{
protected:
    // The timers' factory goes to the screen, so a search runs when the test fires it. The wait
    // ensures that the list has loaded before a test begins.
    ProductsScreenTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen =
            new ProductsScreen(CatalogServices::from(m_scope.container()), &m_window, m_timers.factory());
        layout->addWidget(m_screen);
        EXPECT_TRUE(waitUntil([&] { return !rowTitles().isEmpty(); }));
    }

    CatalogRepository& catalog() { return m_scope.container().read(catalogRepositoryProvider); }
    // Dereferences the result without a check, so a live product with this name must exist. It
    // reads the database anew on each call, which makes it fit for checking a save.
    Product product(const QString& name)
    {
        return *awaitTask(m_scope.database().selectOne(
            m_scope.database().products(), QStringLiteral("WHERE name = ? AND deleted_at IS NULL"), {name}));
    }
    // Looks among live categories only.
    QString categoryId(const QString& name)
    {
        return awaitTask(
                   m_scope.database().queryValue(
                       QStringLiteral("SELECT id FROM categories WHERE name = ? AND deleted_at IS NULL"),
                       {name}))
            .toText();
    }
    QList<ProductPortion> portions(const QString& productId)
    {
        return awaitTask(catalog().portionsOfProduct(productId));
    }

    // Lists the visible rows in the order in which findChildren meets them. It settles the window
    // first, so polling it sees finished list updates.
    QStringList rowTitles()
    {
        UiTestWindow::settle();
        QStringList titles;
        for (SettingsListRow* row : m_window.findChildren<SettingsListRow*>()) {
            if (row->isVisible())
                titles.append(row->title());
        }
        return titles;
    }
    // Doesn't settle the window, unlike rowTitles(). Callers wait for the row first and must not
    // keep the pointer across a list update.
    SettingsListRow* row(const QString& title)
    {
        for (SettingsListRow* each : m_window.findChildren<SettingsListRow*>()) {
            if (each->isVisible() && each->title() == title)
                return each;
        }
        return nullptr;
    }
    void search(const QString& text)
    {
        replaceSearchText(m_screen->listPage()->searchField()->input(), text);
        m_timers.firePending();
    }
    // Typed text is ASCII: the test keyboard has no other keys.
    void open(const QString& title, const QString& query)
    {
        // The query is a plain part of the title, such as "fte" for "Köfte", and row() then picks
        // the exact title among the matches.
        search(query);
        ASSERT_TRUE(waitUntil([&] { return row(title) != nullptr; })) << title.toStdString();
        QTest::mouseClick(row(title), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    }
    // Chooses an entry as a user would. QComboBox emits activated() only on user interaction, so
    // setCurrentIndex() alone would not reach a listener on that signal; it is emitted by hand.
    void pick(const QString& key, const QString& entry)
    {
        auto* box = findVisible<QComboBox>(&m_window, key);
        ASSERT_TRUE(box) << key.toStdString();
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // All money fields share one inner key, so the input is searched inside its own holder.
    // Returns null while the holder isn't visible, which lets callers poll with it.
    QLineEdit* inputUnder(const QString& key, const QString& inputKey)
    {
        QWidget* holder = findVisible(&m_window, key);
        return holder ? holder->findChild<QLineEdit*>(inputKey) : nullptr;
    }
    // Typing replaces the selected text. There is no Backspace here, so an empty text would leave
    // the old content in place; pass spaces or other characters. A null input fails the test at
    // this point.
    void typeInto(QLineEdit* input, const QString& text)
    {
        ASSERT_TRUE(input);
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, text);
    }
    QString comboText(const QString& key) { return findVisible<QComboBox>(&m_window, key)->currentText(); }
    bool editorOpen() { return findVisible(&m_window, QStringLiteral("productEditor")) != nullptr; }
    void save() { clickKey(&m_window, QStringLiteral("appDialogPrimary")); }

    // The screen uses the timers and the scope, so both are declared before the window and outlive
    // it.
    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    ProductsScreen* m_screen;
};

} // namespace

TEST_F(ProductsScreenTest, RowsSearchByNameOrBarcodeAndTheFilterNarrowsAndPresetsNewProducts)
{
    search(QStringLiteral("Mercimek"));
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{QStringLiteral("Mercimek Çorbası")}; }));
    EXPECT_EQ(row(QStringLiteral("Mercimek Çorbası"))->subtitle(), QStringLiteral("Çorbalar"));
    EXPECT_EQ(row(QStringLiteral("Mercimek Çorbası"))->trailingText(), QStringLiteral("₺95.00"));

    ProductsCompanion barcode;
    // The companion sets the barcode alone, and the upsert names Ayran's id, so the existing
    // product is changed and keeps its name.
    barcode.barcode = std::optional<QString>(QStringLiteral("8690000000017"));
    Product ayran = product(QStringLiteral("Ayran"));
    awaitTask(m_scope.container()
                  .read(writeContextProvider)
                  .recordUpsert(m_scope.database().products(), barcode, ayran.id));
    search(QStringLiteral("8690000000017"));
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{QStringLiteral("Ayran")}; }));

    // Clears the search, so that the filter alone decides which rows remain.
    search(QString());
    clickKey(&m_window, QStringLiteral("filterButton"));
    pick(QStringLiteral("product-filter-category"), QStringLiteral("Tatlılar"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return rowTitles().size() == 3; }));
    EXPECT_TRUE(rowTitles().contains(QStringLiteral("Baklava")));

    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    // A new product takes the category chosen in the filter.
    EXPECT_EQ(comboText(QStringLiteral("product-category")), QStringLiteral("Tatlılar"));
}

TEST_F(ProductsScreenTest, PortionsReplaceTheSinglePriceAndAreSavedInOrder)
{
    open(QStringLiteral("Köfte"), QStringLiteral("fte"));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("product-no-portions")));
    // The product has no VAT rate of its own, so the box shows the rate of its category.
    EXPECT_EQ(comboText(QStringLiteral("product-vat")), QStringLiteral("From category (%10)"));

    // Adding portions hides the single price field. Its 320.00 moves into the first portion, so
    // the price is not lost.
    clickKey(&m_window, QStringLiteral("portion-add"));
    clickKey(&m_window, QStringLiteral("portion-add"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("portion-name-2")) != nullptr; }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("product-price")));
    EXPECT_EQ(inputUnder(QStringLiteral("portion-price-1"), QStringLiteral("moneyFieldInput"))->text(),
              QStringLiteral("320.00"));

    // A blank portion name keeps the panel open with the field's message.
    typeInto(findVisible<QLineEdit>(&m_window, QStringLiteral("portion-name-1")), QStringLiteral("Tek"));
    // The second portion still has no name, so this save must be refused.
    save();
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("portion-name-2-error")) ==
               QStringLiteral("This field is required");
    }));
    EXPECT_TRUE(editorOpen());

    typeInto(findVisible<QLineEdit>(&m_window, QStringLiteral("portion-name-2")), QStringLiteral("Duble"));
    typeInto(inputUnder(QStringLiteral("portion-price-2"), QStringLiteral("moneyFieldInput")),
             QStringLiteral("550"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));

    const Product saved = product(QStringLiteral("Köfte"));
    // Prices are stored in hundredths: 320.00 becomes 32000 and 550 becomes 55000.
    EXPECT_EQ(saved.basePrice, 32000);
    // An empty rate means that the product follows its category.
    EXPECT_EQ(saved.kdvRateBp, std::nullopt);
    const QList<ProductPortion> stored = portions(saved.id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, QStringLiteral("Tek"));
    EXPECT_EQ(stored[1].name, QStringLiteral("Duble"));
    EXPECT_EQ(stored[1].price, 55000);
    // Portions are numbered from zero in the order of the form.
    EXPECT_EQ(stored[1].sortOrder, 1);

    // Removing every portion brings the single price back and marks the portions deleted.
    open(QStringLiteral("Köfte"), QStringLiteral("fte"));
    clickKey(&m_window, QStringLiteral("portion-delete-1"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("portion-delete-2")) != nullptr; }));
    // The remaining portion keeps its number 2 after the first is removed, so its button is still
    // found under the old key.
    clickKey(&m_window, QStringLiteral("portion-delete-2"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("product-price")) != nullptr; }));
    typeInto(inputUnder(QStringLiteral("product-price"), QStringLiteral("moneyFieldInput")),
             QStringLiteral("340"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    EXPECT_EQ(product(QStringLiteral("Köfte")).basePrice, 34000);
    // Only live portions are returned here, so the list is empty once both are marked deleted.
    EXPECT_TRUE(portions(saved.id).isEmpty());
}

TEST_F(ProductsScreenTest, ANewProductFollowsItsCategoryRateAndADuplicateBarcodeIsRefusedAtItsField)
{
    // Gives Ayran the barcode that the new product will then try to use.
    ProductsCompanion barcode;
    barcode.barcode = std::optional<QString>(QStringLiteral("123"));
    awaitTask(m_scope.container()
                  .read(writeContextProvider)
                  .recordUpsert(m_scope.database().products(), barcode, product(QStringLiteral("Ayran")).id));

    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil(
        [&] { return editorOpen() && findVisible<QLineEdit>(&m_window, QStringLiteral("name-default")); }));
    typeInto(findVisible<QLineEdit>(&m_window, QStringLiteral("name-default")), QStringLiteral("Limonata"));
    pick(QStringLiteral("product-category"), QStringLiteral("Soğuk İçecekler"));
    // The label follows the picked category at once, before anything is saved.
    EXPECT_EQ(comboText(QStringLiteral("product-vat")), QStringLiteral("From category (%20)"));
    // The form lays itself out again for the chosen category before its fields show.
    ASSERT_TRUE(waitUntil([&] {
        return inputUnder(QStringLiteral("product-price"), QStringLiteral("moneyFieldInput")) &&
               findVisible<QLineEdit>(&m_window, QStringLiteral("product-barcode"));
    }));
    typeInto(inputUnder(QStringLiteral("product-price"), QStringLiteral("moneyFieldInput")),
             QStringLiteral("60"));
    // The spaces around 123 are dropped before the comparison, so it clashes with Ayran's barcode.
    // The message appears at the barcode field and the editor stays open.
    typeInto(findVisible<QLineEdit>(&m_window, QStringLiteral("product-barcode")), QStringLiteral(" 123 "));
    save();
    ASSERT_TRUE(waitUntil(
        [&] { return !visibleText(&m_window, QStringLiteral("product-barcode-error")).isEmpty(); }));
    EXPECT_TRUE(editorOpen());

    // A barcode of spaces alone counts as none. It is stored as null, as checked below, and so
    // can't clash with another product.
    typeInto(findVisible<QLineEdit>(&m_window, QStringLiteral("product-barcode")), QStringLiteral("   "));
    // Ticks the first modifier group, which should give the saved product exactly one link.
    clickKey(&m_window, QStringLiteral("group-") + awaitTask(catalog().listModifierGroups()).first().id);
    save();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    const Product saved = product(QStringLiteral("Limonata"));
    EXPECT_EQ(saved.categoryId, categoryId(QStringLiteral("Soğuk İçecekler")));
    // 60 typed is 60.00, stored as 6000.
    EXPECT_EQ(saved.basePrice, 6000);
    EXPECT_EQ(saved.barcode, std::nullopt);
    EXPECT_EQ(saved.kdvRateBp, std::nullopt);
    EXPECT_EQ(awaitTask(catalog().modifierGroupIdsOfProduct(saved.id)).size(), 1);
}

TEST_F(ProductsScreenTest, WithoutAnyCategoryNewProductOpensTheCategoryEditor)
{
    // Products go first, so no category still holds one when it is deleted. deleteCategory()
    // reports success as a bool, and each call must succeed.
    for (const Product& each : awaitTask(m_scope.database().select(m_scope.database().products(), QString())))
        awaitTask(catalog().deleteProduct(each.id));
    for (const MenuCategory& each : awaitTask(catalog().listCategories()))
        ASSERT_TRUE(awaitTask(catalog().deleteCategory(each.id)));
    clickKey(&m_window, QStringLiteral("listAddButton"));
    // A product needs a category, so with none left the add button opens the category editor in
    // place of the product editor.
    EXPECT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("categoryEditor")) != nullptr; }));
    EXPECT_FALSE(editorOpen());
}
