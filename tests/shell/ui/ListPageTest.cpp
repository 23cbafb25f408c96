#include "shell/ui/ListPage.h"

#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/PaginationBar.h"
#include "shell/ui/SearchField.h"
#include "support/ManualTimers.h"
#include "support/UiTestWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace {

struct Item
{
    QString name;
};

// Label rows that count how many were built, and that a search or a new list points at other items.
std::unique_ptr<ListPageItems<Item>> reusedLabelRows(ListPage* page, int& built)
{
    return std::make_unique<ListPageItems<Item>>(
        page, [](const Item& item) { return item.name; },
        [&built](const Item& item, QWidget* parent) {
            ++built;
            auto* row = new QLabel(item.name, parent);
            row->setObjectName(QStringLiteral("row"));
            return row;
        },
        [](QWidget* row, const Item& item) { static_cast<QLabel*>(row)->setText(item.name); });
}

class ListPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ListPageOptions options;
        options.title = QStringLiteral("Products");
        options.addLabel = QStringLiteral("New Product");
        options.addAction = [this] { ++m_adds; };
        options.timers = m_timers.factory();
        m_page = new ListPage(std::move(options), &m_window);
        m_page->resize(m_window.size());
        m_page->show();
        m_items = std::make_unique<ListPageItems<Item>>(
            m_page, [](const Item& item) { return item.name; },
            [](const Item& item, QWidget* parent) {
                auto* row = new QLabel(item.name, parent);
                row->setObjectName(QStringLiteral("row"));
                row->setFixedHeight(40);
                return row;
            });
    }

    void setCount(int count)
    {
        QList<Item> items;
        for (int i = 1; i <= count; ++i)
            items.append({QStringLiteral("Product %1").arg(i)});
        m_items->setItems(items);
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (QLabel* row : m_page->findChildren<QLabel*>(QStringLiteral("row")))
            texts.append(row->text());
        return texts;
    }
    void search(const QString& text)
    {
        QLineEdit* input = m_page->searchField()->input();
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, text);
    }

    ManualTimers m_timers; // outlives the page and its timers
    UiTestWindow m_window;
    ListPage* m_page = nullptr;
    std::unique_ptr<ListPageItems<Item>> m_items;
    int m_adds = 0;
};

} // namespace

TEST_F(ListPageTest, FortyOneRowsInThreePagesBuildingOnlyTheShownRows)
{
    EXPECT_TRUE(findVisible(m_page, QStringLiteral("listLoading")));
    setCount(41);
    EXPECT_EQ(m_page->builtRowCount(), 20);
    // On screen at once, not one by one on later turns of the event loop.
    for (const QLabel* row : m_page->findChildren<QLabel*>(QStringLiteral("row")))
        EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(m_page->paginationBar()->pageCount(), 3);
    EXPECT_EQ(m_page->paginationBar()->shownButtons(), (QList<int>{1, 2, 3}));
    clickKey(m_page, QStringLiteral("page-3"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Product 41")});
    EXPECT_FALSE(findVisible<QWidget>(m_page, QStringLiteral("pageNext"))->isEnabled());

    // The last row goes while page 3 shows: page 2 shows.
    setCount(40);
    EXPECT_EQ(m_page->paginationBar()->shownPage(), 2);
    EXPECT_EQ(m_page->model().page(), 3);

    // A new page size, picked from the selector's menu, returns to page 1.
    auto* sizes = findVisible<PageSizeSelector>(m_page, QStringLiteral("pageSizeSelector"));
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->choices(), (QList<int>{10, 20, 50, 100}));
    EXPECT_EQ(sizes->current(), 20);
    clickKey(m_page, QStringLiteral("pageSizeSelector"));
    auto* menu = sizes->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("pageSize-20"))->isChecked());
    menu->findChild<QAction*>(QStringLiteral("pageSize-50"))->trigger();
    menu->close();
    EXPECT_EQ(m_page->model().page(), 1);
    EXPECT_EQ(m_page->builtRowCount(), 40);
    EXPECT_EQ(sizes->current(), 50);
    // Up and Down step through the sizes.
    QTest::keyClick(sizes, Qt::Key_Down);
    EXPECT_EQ(m_page->model().pageSize(), 100);
    QTest::keyClick(sizes, Qt::Key_Down); // the last stays
    QTest::keyClick(sizes, Qt::Key_Up);
    EXPECT_EQ(m_page->model().pageSize(), 50);

    clickKey(m_page, QStringLiteral("listAddButton"));
    EXPECT_EQ(m_adds, 1);
}

TEST_F(ListPageTest, SearchReportsOnce350msAfterTheLastKeyAndClearingReportsAtOnce)
{
    setCount(41);
    clickKey(m_page, QStringLiteral("searchFieldButton"));
    EXPECT_TRUE(m_page->searchField()->isOpen());
    search(QStringLiteral("PRODUCT 4"));
    EXPECT_EQ(m_page->builtRowCount(), 20); // nothing yet
    ASSERT_EQ(m_timers.pendingCount(), 1);
    EXPECT_EQ(m_timers.timers().last()->delay(), SearchField::reportDelay);
    m_timers.firePending();
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("Product 4"), QStringLiteral("Product 40"),
                                       QStringLiteral("Product 41")}));
    EXPECT_TRUE(m_page->searchField()->isGlowing());

    // Typed and cleared within 350 ms: only the empty text is reported.
    search(QStringLiteral("zzz"));
    clickKey(m_page->searchField()->input(), QStringLiteral("searchFieldClear"));
    EXPECT_EQ(m_timers.pendingCount(), 0);
    EXPECT_EQ(m_page->builtRowCount(), 20);
    EXPECT_FALSE(m_page->searchField()->isGlowing());

    search(QStringLiteral("nothing"));
    QTest::keyClick(m_page->searchField()->input(), Qt::Key_Return);
    EXPECT_FALSE(m_page->searchField()->isOpen());
    m_timers.firePending(); // the pending report still comes
    auto* empty = findVisible<EmptyState>(m_page, QStringLiteral("emptyState"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), QStringLiteral("No records found"));
    EXPECT_EQ(empty->message(), QStringLiteral("Try changing the search or filters."));
}

// The search texts are made when a search needs them: a search after a new list of the same length
// looks in the new list, not in texts kept from the old one.
TEST_F(ListPageTest, ASearchLooksInTheLatestListEvenOfTheSameLength)
{
    setCount(3);
    clickKey(m_page, QStringLiteral("searchFieldButton"));
    search(QStringLiteral("product 2"));
    m_timers.firePending();
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Product 2")});
    clickKey(m_page->searchField()->input(), QStringLiteral("searchFieldClear"));

    m_items->setItems({{QStringLiteral("Tea")}, {QStringLiteral("Ayran")}, {QStringLiteral("Salgam")}});
    search(QStringLiteral("SAL"));
    m_timers.firePending();
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Salgam")});
}

TEST_F(ListPageTest, AFailedQueryShowsItsTextAndTheHeaderStaysUsable)
{
    m_page->setFailed(QStringLiteral("database is locked"));
    auto* empty = findVisible<EmptyState>(m_page, QStringLiteral("emptyState"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), QStringLiteral("database is locked"));
    clickKey(m_page, QStringLiteral("listAddButton"));
    EXPECT_EQ(m_adds, 1);
    setCount(0);
    EXPECT_EQ(findVisible<EmptyState>(m_page, QStringLiteral("emptyState"))->message(), QString());
}

TEST_F(ListPageTest, WideTheListScrollsInsideItsPanelNarrowTheSectionsFollowEachOther)
{
    setCount(41);
    auto* panel = m_page->findChild<DataPanel*>(QStringLiteral("dataPanel"));
    ASSERT_TRUE(panel);
    auto* rows = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(rows);
    m_page->resize(1280, 800);
    UiTestWindow::settle();
    EXPECT_TRUE(m_page->pageLayout()->isWide());
    EXPECT_TRUE(panel->isBounded());
    EXPECT_LT(panel->height(), 800);
    EXPECT_GT(rows->verticalScrollBar()->maximum(), 0); // the rows scroll inside the panel
    m_page->resize(959, 800);
    UiTestWindow::settle();
    EXPECT_FALSE(m_page->pageLayout()->isWide());
    EXPECT_FALSE(panel->isBounded());
    EXPECT_GE(panel->height(), 20 * 41); // its natural height: all 20 rows
    EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0);
}

TEST_F(ListPageTest, WithAnUpdaterSearchesAndNewListsRebindTheShownRows)
{
    int built = 0;
    m_items = reusedLabelRows(m_page, built);
    // Dropped rows are hidden at once and deleted later.
    const auto shownRows = [this] {
        QList<QLabel*> rows;
        for (QLabel* row : m_page->findChildren<QLabel*>(QStringLiteral("row"))) {
            if (!row->isHidden())
                rows.append(row);
        }
        return rows;
    };
    const auto shownTexts = [&shownRows] {
        QStringList texts;
        for (QLabel* row : shownRows())
            texts.append(row->text());
        return texts;
    };
    setCount(41);
    ASSERT_EQ(built, 20);
    UiTestWindow::settle();
    const QList<QLabel*> first = shownRows();
    ASSERT_EQ(first.size(), 20);

    clickKey(m_page, QStringLiteral("searchFieldButton"));
    search(QStringLiteral("product 4"));
    m_timers.firePending();
    UiTestWindow::settle();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Product 4"), QStringLiteral("Product 40"),
                                         QStringLiteral("Product 41")}));
    EXPECT_EQ(shownRows(), first.mid(0, 3)); // the same rows
    EXPECT_EQ(built, 20);

    // A list that grows while the search stands builds only the rows it adds, after the kept ones.
    QList<Item> grown;
    for (int i = 1; i <= 49; ++i)
        grown.append({QStringLiteral("Product %1").arg(i)});
    m_items->setItems(grown);
    UiTestWindow::settle();
    EXPECT_EQ(shownTexts().size(), 11); // 4, 40 ... 49
    EXPECT_EQ(shownTexts().last(), QStringLiteral("Product 49"));
    EXPECT_EQ(built, 28);
    EXPECT_EQ(m_page->builtRowCount(), 11);

    // Nothing found, then found again: the empty state between, rows built anew after it.
    search(QStringLiteral("zzz"));
    m_timers.firePending();
    EXPECT_TRUE(findVisible<EmptyState>(m_page, QStringLiteral("emptyState")));
    EXPECT_EQ(m_page->builtRowCount(), 0);
    clickKey(m_page->searchField()->input(), QStringLiteral("searchFieldClear"));
    UiTestWindow::settle();
    EXPECT_EQ(shownTexts().size(), 20);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("Product 1"));
    EXPECT_FALSE(findVisible<EmptyState>(m_page, QStringLiteral("emptyState")));
}

// A page given a blank row builds its first page of rows while the list is read, and points them
// at the items when it arrives; the rows a shorter list does not need go.
TEST(ListPagePreparedRowsTest, RowsBuiltWhileLoadingShowTheListThatArrives)
{
    ManualTimers timers;
    UiTestWindow window;
    int blanks = 0;
    ListPageOptions options;
    options.title = QStringLiteral("Products");
    options.timers = timers.factory();
    options.blankRow = [&blanks](QWidget* parent) {
        ++blanks;
        auto* row = new QLabel(parent);
        row->setObjectName(QStringLiteral("row"));
        row->setFixedHeight(40);
        return row;
    };
    auto* page = new ListPage(std::move(options), &window);
    page->resize(window.size());
    page->show();
    int built = 0;
    const std::unique_ptr<ListPageItems<Item>> items = reusedLabelRows(page, built);
    UiTestWindow::settle(); // the list is still being read
    EXPECT_EQ(blanks, 20);
    EXPECT_TRUE(findVisible(page, QStringLiteral("listLoading")));
    EXPECT_EQ(findVisible(page, QStringLiteral("row")), nullptr);

    items->setItems({{QStringLiteral("Tea")}, {QStringLiteral("Ayran")}, {QStringLiteral("Salgam")}});
    EXPECT_EQ(built, 0);
    EXPECT_EQ(page->builtRowCount(), 3);
    QStringList shown;
    for (QLabel* row : page->findChildren<QLabel*>(QStringLiteral("row"))) {
        if (row->isVisible())
            shown.append(row->text());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Tea"), QStringLiteral("Ayran"), QStringLiteral("Salgam")}));
    EXPECT_FALSE(findVisible(page, QStringLiteral("listLoading")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("row")).size(), 3); // the rest deleted
}
