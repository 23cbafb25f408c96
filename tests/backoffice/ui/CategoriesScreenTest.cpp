/*
 * Works through the category list and its editor as a user would, then compares the result with
 * the database. The fixture shows the screen over a seeded scope and waits for a seeded category,
 * so each test starts with a loaded list. Rows are found by their visible title, since the list
 * updates on its own after a save or a delete. Saves made through the repository reach the screen
 * by the same route, so the tests wait for rows and notices instead of expecting them at once.
 */
#include "backoffice/ui/CategoriesScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationRepository.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class CategoriesScreenTest : public ::testing::Test
{
protected:
    // Setup is done in the constructor, where the fatal ASSERT macros cannot be used, hence
    // EXPECT. Waiting for a seeded row here lets the tests use row() straight away.
    CategoriesScreenTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen =
            new CategoriesScreen(CatalogServices::from(m_scope.container()), &m_window, m_timers.factory());
        layout->addWidget(m_screen);
        EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Çorbalar")) != nullptr; }));
    }

    // Dereferences the result, so a category with this name that is not deleted must exist.
    MenuCategory category(const QString& name)
    {
        return *awaitTask(
            m_scope.database().selectOne(m_scope.database().categories(),
                                         QStringLiteral("WHERE name = ? AND deleted_at IS NULL"), {name}));
    }
    // Searches anew on each call and skips hidden rows, so a pointer from before a list update is
    // not reused. Returns null when no visible row has the title.
    SettingsListRow* row(const QString& name)
    {
        for (SettingsListRow* each : m_window.findChildren<SettingsListRow*>()) {
            if (each->isVisible() && each->title() == name)
                return each;
        }
        return nullptr;
    }
    void clickIn(QWidget* root, const QString& key) { clickKey(root, key); }
    // Sends key presses to the field without clearing it, so the text is added to what is already
    // there.
    void typeInto(const QString& key, const QString& text)
    {
        auto* input = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(input) << key.toStdString();
        QTest::keyClicks(input, text);
    }
    // Gives an empty text when no snack bar is showing, which lets a wait poll it without a null
    // check.
    QString notice()
    {
        return SnackBar::current(&m_window) ? SnackBar::current(&m_window)->message() : QString();
    }
    bool editorOpen() { return findVisible(&m_window, QStringLiteral("categoryEditor")) != nullptr; }

    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    // Owned by the window, which is declared after the timers and the scope and is therefore
    // destroyed before them.
    CategoriesScreen* m_screen;
};

} // namespace

TEST_F(CategoriesScreenTest, RowsShowCountAndRateAndAnUnofferedRateSurvivesAnEdit)
{
    EXPECT_EQ(row(QStringLiteral("Çorbalar"))->subtitle(), QStringLiteral("3 products · VAT rate %10"));
    CategoriesCompanion meze;
    meze.name = QStringLiteral("Mezeler");
    // 8 percent is not among the rates the editor offers, which are 0, 1, 10 and 20 percent.
    meze.kdvRateBp = 800;
    meze.isActive = false;
    ASSERT_TRUE(
        awaitTask(m_scope.container().read(catalogRepositoryProvider).saveCategory(meze, std::nullopt, {})));
    // The save went past the screen, so the new row has to arrive through the list's own update.
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Mezeler")) != nullptr; }));
    EXPECT_EQ(row(QStringLiteral("Mezeler"))->subtitle(), QStringLiteral("No products · VAT rate %8"));
    EXPECT_EQ(row(QStringLiteral("Mezeler"))->badgeText(), QStringLiteral("Inactive"));

    QTest::mouseClick(row(QStringLiteral("Mezeler")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    // The box cannot show 800, so it stands at %10 although the row still holds 8 percent.
    EXPECT_EQ(findVisible<QComboBox>(&m_window, QStringLiteral("category-vat"))->currentText(),
              QStringLiteral("%10"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    EXPECT_EQ(notice(), QStringLiteral("Saved"));
    const MenuCategory saved = category(QStringLiteral("Mezeler"));
    // The box was not touched, so its displayed 1000 must not replace the stored 800. Writing back
    // whatever the box shows would change the tax rate during an unrelated edit.
    EXPECT_EQ(saved.kdvRateBp, 800);
    // The category was created without a colour; saving it from the editor stores one.
    EXPECT_EQ(saved.color, std::optional<QString>(QStringLiteral("#197FE6")));
    EXPECT_FALSE(saved.isActive);
}

TEST_F(CategoriesScreenTest, ANewCategoryNeedsANameAndSavesItsIconAndTranslation)
{
    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("name-default-error")) ==
               QStringLiteral("This field is required");
    }));
    // A refused save leaves the editor open, so the rest of the test goes on in the same dialog.
    EXPECT_TRUE(editorOpen());

    // The row is later found as "Kahvalti", so the outer spaces are removed on save.
    typeInto(QStringLiteral("name-default"), QStringLiteral("  Kahvalti "));
    clickKey(&m_window, QStringLiteral("category-icon-breakfast"));
    clickKey(&m_window, QStringLiteral("name-language-en"));
    // The English field becomes visible only after its language has been picked, so typing has to
    // wait for it.
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("name-en")) != nullptr; }));
    typeInto(QStringLiteral("name-en"), QStringLiteral("Breakfast"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Kahvalti")) != nullptr; }));

    const MenuCategory saved = category(QStringLiteral("Kahvalti"));
    EXPECT_EQ(saved.icon, std::optional<QString>(QStringLiteral("breakfast")));
    // Neither the rate nor the active state was touched: a new category starts at 10 percent and
    // active.
    EXPECT_EQ(saved.kdvRateBp, 1000);
    EXPECT_TRUE(saved.isActive);
    // Translations are stored under the entity kind and id, so the saved row is read first to
    // learn the id.
    const NameTranslations names = awaitTask(m_scope.container()
                                                 .read(translationRepositoryProvider)
                                                 .loadNameTranslations(QStringLiteral("category"), saved.id));
    EXPECT_EQ(names.value(QStringLiteral("en")), QStringLiteral("Breakfast"));
}

TEST_F(CategoriesScreenTest, ACategoryWithProductsIsKeptAndAnEmptyOneIsDeleted)
{
    // The button is looked up inside its row, because its object name does not tell one row's
    // button from another's.
    QTest::mouseClick(row(QStringLiteral("Çorbalar"))->findChild<QWidget*>(QStringLiteral("deleteButton")),
                      Qt::LeftButton);
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("This category has products; move or delete them first."));
    EXPECT_TRUE(row(QStringLiteral("Çorbalar")));

    CategoriesCompanion empty;
    empty.name = QStringLiteral("Boş");
    ASSERT_TRUE(
        awaitTask(m_scope.container().read(catalogRepositoryProvider).saveCategory(empty, std::nullopt, {})));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Boş")) != nullptr; }));
    QTest::mouseClick(row(QStringLiteral("Boş"))->findChild<QWidget*>(QStringLiteral("deleteButton")),
                      Qt::LeftButton);
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    // Waits for the exact text: the refusal from the first half may still be showing, and a check
    // for any notice would pass too early.
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Deleted"); }));
    // The row disappears through the list update, which may come later than the notice.
    EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Boş")) == nullptr; }));
}
