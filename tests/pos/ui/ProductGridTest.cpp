#include "pos/ui/ProductGrid.h"

#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The keys of the shown tiles whose places lie between `top` and `bottom`.
QSet<QString> tileKeysBetween(const ProductGrid& grid, int top, int bottom)
{
    QSet<QString> keys;
    for (const ProductTile* tile : grid.findChildren<ProductTile*>()) {
        if (tile->isVisibleTo(&grid) && tile->geometry().bottom() >= top && tile->geometry().top() < bottom)
            keys.insert(tile->objectName());
    }
    return keys;
}

QSet<QString> productKeys(int first, int last)
{
    QSet<QString> keys;
    for (int index = first; index < last; ++index)
        keys.insert(QStringLiteral("product-%1").arg(index));
    return keys;
}

// What the view shows has its tiles before anything paints, at the top and after a scroll far
// down; the tiles further out (to a tall screen's worth) come after the grid has painted.
TEST(ProductGridTest, TilesInViewComeAtOnceAndTheFurtherOnesAfterAPaint)
{
    UiTestWindow window;
    auto* grid = new ProductGrid(
        [](ProductTile& tile, int index) { tile.setObjectName(QStringLiteral("product-%1").arg(index)); },
        &window);
    grid->resize(1012, 0); // 5 columns; rows 222 apart
    grid->setView(0, 700);
    grid->setCount(500);
    grid->resize(1012, grid->heightForWidth(1012));

    EXPECT_EQ(tileKeysBetween(*grid, 0, 700), productKeys(0, 20));
    EXPECT_TRUE(tileKeysBetween(*grid, 1600, 2160).isEmpty());
    grid->show();
    EXPECT_TRUE(waitUntil([&] { return tileKeysBetween(*grid, 0, 2160) == productKeys(0, 50); }));

    grid->move(0, -20000); // scrolled: rows 90 to 93 in view
    grid->setView(20000, 20700);
    EXPECT_EQ(tileKeysBetween(*grid, 20000, 20700), productKeys(450, 470));
    EXPECT_TRUE(waitUntil([&] { return tileKeysBetween(*grid, 19000, 21700) == productKeys(430, 485); }));
    EXPECT_TRUE(tileKeysBetween(*grid, 0, 2160).isEmpty());
}

} // namespace
