/*
 * Tests the modifier groups screen against a seeded database, from the list through the editor to
 * the stored rows. Input goes through the widgets, and results are read back both from the visible
 * list and from the database. Saving, deleting and list updates finish asynchronously, so the
 * tests poll for a visible change before they read stored data. Search delays run on manual
 * timers, which the fixture fires itself.
 */
#include "backoffice/ui/ModifierGroupsScreen.h"

#include "ListScreenProbe.h"
#include "backoffice/CatalogRepository.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SearchField.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class ModifierGroupsScreenTest : public ::testing::Test
{
protected:
    // The layout makes the screen a child of m_window. The wait for a seeded row means that each
    // test starts with a loaded list.
    ModifierGroupsScreenTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen = new ModifierGroupsScreen(CatalogServices::from(m_scope.container()), &m_window,
                                            m_timers.factory());
        layout->addWidget(m_screen);
        EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Ekstralar · Extra")) != nullptr; }));
    }

    CatalogRepository& catalog() { return m_scope.container().read(catalogRepositoryProvider); }
    // Reads the table directly and skips rows marked deleted, so an empty result means that no
    // live group has this name.
    std::optional<ModifierGroup> group(const QString& name)
    {
        return awaitTask(m_scope.database().selectOne(m_scope.database().modifierGroups(),
                                                      QStringLiteral("WHERE name = ? AND deleted_at IS NULL"),
                                                      {name}));
    }
    // Settles the window first, then returns the visible row or null. The list rebuilds its rows
    // when its data changes, so look a row up again instead of keeping the pointer.
    SettingsListRow* row(const QString& title)
    {
        UiTestWindow::settle();
        for (SettingsListRow* each : m_window.findChildren<SettingsListRow*>()) {
            if (each->isVisible() && each->title() == title)
                return each;
        }
        return nullptr;
    }
    int visibleRows()
    {
        UiTestWindow::settle();
        int count = 0;
        for (SettingsListRow* each : m_window.findChildren<SettingsListRow*>())
            count += each->isVisible() ? 1 : 0;
        return count;
    }
    // Typing only starts the search timer; firing it here runs the search without a real delay.
    void search(const QString& text)
    {
        replaceSearchText(m_screen->listPage()->searchField()->input(), text);
        m_timers.firePending();
    }
    // The Backspace matters when text is empty: keyClicks then sends nothing, and the selected old
    // text would stay. A failed ASSERT leaves only this helper, not the calling test.
    void typeInto(const QString& key, const QString& text)
    {
        auto* input = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(input) << key.toStdString();
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    bool editorOpen() { return findVisible(&m_window, QStringLiteral("modifierGroupEditor")) != nullptr; }
    void save() { clickKey(&m_window, QStringLiteral("appDialogPrimary")); }

    // Members are destroyed in reverse order, so the window and its screen go before the scope and
    // the timers they use. Keep this order.
    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    ModifierGroupsScreen* m_screen;
};

} // namespace

TEST_F(ModifierGroupsScreenTest, ANewSingleChoiceGroupSavesOneAndOneWhateverTheHiddenLimitsHold)
{
    EXPECT_EQ(row(QStringLiteral("Ekstralar · Extra"))->subtitle(),
              QStringLiteral("Ekstra peynir, Ekstra sos, Közlenmiş biber"));
    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("group-min"))->text(), QStringLiteral("0"));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("group-max"))->text(), QStringLiteral("0"));
    // A group's only option can't be deleted.
    EXPECT_FALSE(findVisible<QToolButton>(&m_window, QStringLiteral("option-delete-1"))->isEnabled());

    typeInto(QStringLiteral("name-default"), QStringLiteral("Pisirme"));
    // Letters give no usable minimum, so saving reports the field as required and the editor stays
    // open.
    typeInto(QStringLiteral("group-min"), QStringLiteral("ab"));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("group-min-error")) ==
               QStringLiteral("This field is required");
    }));
    EXPECT_TRUE(editorOpen());

    // Single choice hides the limits. The bad minimum typed above then no longer blocks the save,
    // and 1 and 1 are stored instead.
    clickKey(&m_window, QStringLiteral("group-type-CHOICE"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("group-min")));
    typeInto(QStringLiteral("option-name-1"), QStringLiteral("Az"));
    clickKey(&m_window, QStringLiteral("option-add"));
    // The second option's field must exist before it can be typed into.
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("option-name-2")) != nullptr; }));
    typeInto(QStringLiteral("option-name-2"), QStringLiteral("Orta"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));

    const std::optional<ModifierGroup> saved = group(QStringLiteral("Pisirme"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, QStringLiteral("CHOICE"));
    EXPECT_EQ(saved->minSelect, 1);
    EXPECT_EQ(saved->maxSelect, 1);
    const QList<Modifier> options = awaitTask(catalog().modifiersOfGroup(saved->id));
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[1].name, QStringLiteral("Orta"));
    // Sort order counts from zero, so the second option has 1.
    EXPECT_EQ(options[1].sortOrder, 1);

    // Searching an option's name finds its group.
    search(QStringLiteral("Orta"));
    ASSERT_TRUE(waitUntil([&] { return visibleRows() == 2; })); // the seeded doneness group has "Orta" too
    EXPECT_TRUE(row(QStringLiteral("Pisirme · Single choice")));
}

TEST_F(ModifierGroupsScreenTest, EditingKeepsOptionIdsAClearedOptionGoesAndDeletingRemovesTheGroup)
{
    const ModifierGroup extras = *group(QStringLiteral("Ekstralar"));
    // Keeps the three stored options, so their ids and prices can be compared after the edit.
    const QList<Modifier> before = awaitTask(catalog().modifiersOfGroup(extras.id));
    QTest::mouseClick(row(QStringLiteral("Ekstralar · Extra")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("group-max"))->text(), QStringLiteral("3"));
    // Blanking an option's name removes it on save, so three options become two.
    typeInto(QStringLiteral("option-name-1"), QString());
    typeInto(QStringLiteral("option-name-2"), QStringLiteral("Bol sos"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    const QList<Modifier> after = awaitTask(catalog().modifiersOfGroup(extras.id));
    ASSERT_EQ(after.size(), 2);
    // The old second option moves up to index 0. It keeps its id and price difference, and only
    // its name changes, so the row was updated and not replaced.
    EXPECT_EQ(after[0].id, before[1].id);
    EXPECT_EQ(after[0].name, QStringLiteral("Bol sos"));
    EXPECT_EQ(after[0].priceDelta, before[1].priceDelta);

    QTest::mouseClick(
        row(QStringLiteral("Ekstralar · Extra"))->findChild<QWidget*>(QStringLiteral("deleteButton")),
        Qt::LeftButton);
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    ASSERT_TRUE(waitUntil([&] {
        return SnackBar::current(&m_window) &&
               SnackBar::current(&m_window)->message() == QStringLiteral("Deleted");
    }));
    EXPECT_FALSE(group(QStringLiteral("Ekstralar")));
    // Deleting the group must also remove its links to products. They are counted by the id kept
    // from before, since the group can no longer be found by name.
    EXPECT_EQ(
        awaitTask(m_scope.database().queryValue(QStringLiteral("SELECT count(*) FROM product_modifier_groups "
                                                               "WHERE deleted_at IS NULL AND group_id = ?"),
                                                {extras.id}))
            .toInteger(),
        0);
    // The list drops the row only when its query has run again, so this is polled.
    EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Ekstralar · Extra")) == nullptr; }));
}
