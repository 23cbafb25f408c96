/*
 * Checks how a list is filtered by a query, cut into pages and given page buttons. The model works
 * on search texts and answers with zero-based row indexes, while its pages count from 1. The
 * button functions are free functions and are tested from tables of their own.
 */
#include "core/lists/ListPageModel.h"

#include "core/lists/PageButtons.h"

#include <gtest/gtest.h>

namespace {

// The texts count from 1, so the row with index 40 reads "item 41".
QStringList numbered(int count, const QString& stem = QStringLiteral("item "))
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(stem + QString::number(i));
    return texts;
}

} // namespace

TEST(ListPageModelTest, FortyOneRowsMakeThreePagesAndAShrinkingListShowsTheLastPage)
{
    ListPageModel model;
    model.setSearchTexts(numbered(41));
    // Pages hold 20 rows by default: 20 + 20 + 1 makes three, and the third shows just index 40.
    EXPECT_EQ(model.pageCount(), 3);
    model.setPage(3);
    EXPECT_EQ(model.visibleItems(), QList<int>{40});

    // Deleting that row while page 3 is shown shows page 2; the stored page stays 3.
    model.setSearchTexts(numbered(40));
    EXPECT_EQ(model.shownPage(), 2);
    EXPECT_EQ(model.page(), 3);
    EXPECT_EQ(model.visibleItems().size(), 20);

    // A new page size returns to page 1.
    model.setPageSize(10);
    EXPECT_EQ(model.page(), 1);
    EXPECT_EQ(model.pageCount(), 4);
}

TEST(ListPageModelTest, SearchIsCaseInsensitiveAndSpacesAloneAreNoQuery)
{
    ListPageModel model;
    model.setSearchTexts(
        {QStringLiteral("Çay"), QStringLiteral("köfte burger"), QStringLiteral("Cheeseburger")});
    // Moves the stored page away from 1, so the check after setQuery() proves that a new query
    // resets it.
    model.setPage(2);
    model.setQuery(QStringLiteral("BURGER"));
    EXPECT_EQ(model.page(), 1);
    EXPECT_EQ(model.keptItems(), (QList<int>{1, 2}));
    EXPECT_TRUE(model.hasQuery());

    model.setQuery(QStringLiteral("   "));
    EXPECT_FALSE(model.hasQuery());
    EXPECT_EQ(model.keptItems().size(), 3);

    model.setQuery(QStringLiteral("pizza"));
    EXPECT_TRUE(model.keptItems().isEmpty());
    // An empty result still has one page, so the shown page stays a valid number.
    EXPECT_EQ(model.pageCount(), 1);
    EXPECT_TRUE(model.visibleItems().isEmpty());
}

TEST(PageButtonsTest, GapsFollowTheShownPage)
{
    struct Case
    {
        int page;
        int count;
        QList<int> expected; // 0 is a gap
    };
    // The first and last page stay, with the neighbours of the current one between them: page 5 of
    // 10 gives 1, gap, 4 5 6, gap, 10. Near an end the window widens inwards, as page 10 shows 7
    // to 10. A page beyond the end counts as the last, and no pages at all still give button 1.
    const Case cases[] = {
        {1, 10, {1, 2, 3, 4, 0, 10}},  {4, 10, {1, 0, 3, 4, 5, 0, 10}}, {5, 10, {1, 0, 4, 5, 6, 0, 10}},
        {9, 10, {1, 0, 7, 8, 9, 10}},  {10, 10, {1, 0, 7, 8, 9, 10}},   {7, 7, {1, 0, 4, 5, 6, 7}},
        {1, 7, {1, 2, 3, 4, 0, 7}},    {3, 6, {1, 2, 3, 4, 5, 6}},      {1, 0, {1}},
        {12, 10, {1, 0, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " of " << c.count);
        EXPECT_EQ(pageButtonSequence(c.page, c.count), c.expected);
    }
    // A size outside the usual choices is inserted in order; one already among them is not
    // repeated.
    EXPECT_EQ(pageSizeChoices(25), (QList<int>{10, 20, 25, 50, 100}));
    EXPECT_EQ(pageSizeChoices(20), (QList<int>{10, 20, 50, 100}));
}
