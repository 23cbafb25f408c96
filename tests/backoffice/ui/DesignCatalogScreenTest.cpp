/*
 * Drives the catalogue screen in a test window by clicking widgets through their keys, then checks
 * the subtitle, the pagination bar and the model. The screen's own controls are looked up under
 * the screen, while dialogs and editors are looked up from the window. Googletest builds a new
 * fixture for each test, so one test's deletions and filters don't reach the next. Within a test
 * the steps build on each other, since later row positions depend on earlier edits.
 */
#include "backoffice/ui/DesignCatalogScreen.h"

#include "shell/ui/FilterButton.h"
#include "shell/ui/PaginationBar.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class DesignCatalogScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_screen = new DesignCatalogScreen(&m_window);
        m_screen->resize(m_window.size());
        m_screen->show();
        // Runs the pending show and layout events, so visibility is settled before the first
        // lookup.
        QCoreApplication::processEvents();
    }
    QString subtitle() const { return m_screen->findChild<QLabel*>(QStringLiteral("pageSubtitle"))->text(); }
    PaginationBar* pagination() const { return m_screen->findChild<PaginationBar*>(); }

    UiTestWindow m_window{AppLanguage::en};
    DesignCatalogScreen* m_screen = nullptr;
};

} // namespace

TEST_F(DesignCatalogScreenTest, OpensWith37RowsInFourPagesAndFiltersToActiveOnes)
{
    EXPECT_EQ(subtitle(), QStringLiteral("37 products"));
    // Ten rows a page gives 10 + 10 + 10 + 7, so four pages; row 10 ends the first page and row 11
    // waits on the second.
    EXPECT_EQ(pagination()->pageCount(), 4);
    EXPECT_TRUE(findVisible(m_screen, QStringLiteral("sampleRow-1")));
    EXPECT_TRUE(findVisible(m_screen, QStringLiteral("sampleRow-10")));
    EXPECT_FALSE(findVisible(m_screen, QStringLiteral("sampleRow-11")));

    clickKey(m_screen, QStringLiteral("filterButton"));
    clickKey(&m_window, QStringLiteral("activeOnlySwitch"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    // The filter drops ten of the 37 rows. The 27 left need three pages, 10 + 10 + 7.
    EXPECT_EQ(subtitle(), QStringLiteral("27 products"));
    EXPECT_EQ(pagination()->pageCount(), 3);
    EXPECT_EQ(m_screen->findChild<FilterButton*>()->activeCount(), 1);
    EXPECT_FALSE(findVisible(m_screen, QStringLiteral("sampleRow-1")));

    clickKey(m_screen, QStringLiteral("filterButton"));
    // The filter dialog's secondary button clears the filter, so the full count returns.
    clickKey(&m_window, QStringLiteral("appDialogSecondary"));
    EXPECT_EQ(subtitle(), QStringLiteral("37 products"));
}

TEST_F(DesignCatalogScreenTest, EditingAddingAndDeletingRows)
{
    // Delete row 37 (on page 4), then add one: it is numbered 37 again, at the top.
    clickKey(m_screen, QStringLiteral("page-4"));
    QCoreApplication::processEvents();
    clickKey(m_screen, QStringLiteral("sampleDelete-37"));
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    // The deletion may finish after the click returns, so the count is polled. It is an ASSERT
    // because the new row's number depends on it.
    ASSERT_TRUE(waitUntil([&] { return subtitle() == QStringLiteral("36 products"); }));
    EXPECT_EQ(SnackBar::current(&m_window)->message(), QStringLiteral("Deleted"));

    clickKey(m_screen, QStringLiteral("newProductButton"));
    EXPECT_TRUE(findVisible<QLineEdit>(&m_window, QStringLiteral("rowEditorName"))->text().isEmpty());
    QLineEdit* price = findVisible<QLineEdit>(&m_window, QStringLiteral("moneyFieldInput"));
    price->setFocus();
    QTest::keyClicks(price, QStringLiteral("45.5"));
    // A new product starts active, so one click gives the false expected below.
    clickKey(&m_window, QStringLiteral("rowEditorActive")); // off
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return subtitle() == QStringLiteral("37 products"); }));
    // Money counts hundredths: 45.5 typed becomes 4550.
    EXPECT_EQ(m_screen->model().rows().first(), (DesignSampleItem{37, Money(4550), false}));
    EXPECT_EQ(SnackBar::current(&m_window)->message(), QStringLiteral("Saved"));

    // Cancelling an edit changes nothing.
    clickKey(m_screen, QStringLiteral("page-1"));
    QCoreApplication::processEvents();
    clickKey(m_screen, QStringLiteral("sampleRow-2"));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("rowEditorName"))->text(),
              QStringLiteral("Sample product 2"));
    clickKey(&m_window, QStringLiteral("appDialogClose"));
    QCoreApplication::processEvents();
    // The added row holds index 0, so product 1 is at index 1 and product 2 at index 2.
    EXPECT_EQ(m_screen->model().rows()[2].number, 2);
    EXPECT_TRUE(m_screen->model().rows()[2].active);
}

TEST_F(DesignCatalogScreenTest, ChipsSelectOneAtATimeAndTheNumberPadTypes)
{
    clickKey(m_screen, QStringLiteral("categoryChip-2"));
    EXPECT_EQ(m_screen->model().selectedChip(), 2);
    // The text grows to "1,5", backspace leaves "1,", and 0 makes "1,0". The pad shows a decimal
    // comma although the window is in English.
    for (const char* key : {"pinKey-1", "pinKey-decimal", "pinKey-5", "pinKey-backspace", "pinKey-0"})
        clickKey(m_screen, QString::fromLatin1(key));
    EXPECT_EQ(m_screen->findChild<QLabel*>(QStringLiteral("numberPadText"))->text(),
              QStringLiteral("1.0").replace(QLatin1Char('.'), QLatin1Char(',')));
}
