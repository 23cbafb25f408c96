#include "backoffice/DesignCatalogModel.h"

#include <gtest/gtest.h>

namespace {

QList<int> numbers(const DesignCatalogModel& model, const QList<int>& positions)
{
    QList<int> list;
    for (int position : positions)
        list.append(model.rows()[position].number);
    return list;
}

} // namespace

TEST(DesignCatalogModelTest, TheSampleRowsTheirPricesAndTheActiveFilter)
{
    DesignCatalogModel model(false);
    ASSERT_EQ(model.rows().size(), 37);
    EXPECT_EQ(model.rows()[0], (DesignSampleItem{1, Money(1250), false}));
    EXPECT_EQ(model.rows()[1], (DesignSampleItem{2, Money(1250 + 250 * 37), true}));
    EXPECT_EQ(model.rows()[36].active, false);
    EXPECT_EQ(model.subtitle(), QStringLiteral("37 products"));
    EXPECT_EQ(model.pageCount(), 4);

    model.setPendingActiveOnly(true);
    EXPECT_EQ(model.filteredRows().size(), 37); // pending until applied
    model.applyFilter();
    EXPECT_EQ(model.filteredRows().size(), 27);
    EXPECT_EQ(model.pageCount(), 3);
    EXPECT_EQ(model.activeFilterCount(), 1);
    model.clearFilter();
    EXPECT_FALSE(model.pendingActiveOnly());
    EXPECT_EQ(model.filteredRows().size(), 37);
}

TEST(DesignCatalogModelTest, SearchingAndFilteringTogether)
{
    DesignCatalogModel model(false);
    model.setSearch(QStringLiteral("product 3"));
    EXPECT_EQ(numbers(model, model.filteredRows()), (QList<int>{3, 30, 31, 32, 33, 34, 35, 36, 37}));
    model.setPendingActiveOnly(true);
    model.applyFilter();
    EXPECT_EQ(numbers(model, model.filteredRows()), (QList<int>{3, 30, 31, 32, 34, 35, 36}));
    EXPECT_EQ(model.subtitle(), QStringLiteral("7 products"));
    model.setSearch(QStringLiteral("product 99"));
    EXPECT_EQ(model.subtitle(), QStringLiteral("No products"));
    model.setSearch(QStringLiteral("product 2"));
    model.clearFilter();
    model.setSearch(QStringLiteral("product 20"));
    EXPECT_EQ(model.subtitle(), QStringLiteral("1 product"));
    EXPECT_EQ(DesignCatalogModel(true).subtitle(), QStringLiteral("37 ürün"));
}

TEST(DesignCatalogModelTest, NumbersMayRepeatAndAPageSizeChangeReturnsToPageOne)
{
    DesignCatalogModel model(true);
    model.removeRow(36); // row 37
    model.addRow(Money(999), true);
    EXPECT_EQ(model.rows().first().number, 37);
    EXPECT_EQ(model.rows().first().price, Money(999));
    model.updateRow(1, Money(500), false);
    EXPECT_EQ(model.rows()[1], (DesignSampleItem{1, Money(500), false}));

    model.setPage(4);
    EXPECT_EQ(model.shownPage(), 4);
    EXPECT_EQ(model.visibleRows().size(), 7);
    model.setPageSize(50);
    EXPECT_EQ(model.shownPage(), 1);

    EXPECT_EQ(model.numberPadText(), QStringLiteral("0"));
    model.numberPadDigit(QLatin1Char('1'));
    model.numberPadComma();
    model.numberPadDigit(QLatin1Char('5'));
    EXPECT_EQ(model.numberPadText(), QStringLiteral("1,5"));
    model.numberPadBackspace();
    EXPECT_EQ(model.numberPadText(), QStringLiteral("1,"));
}
