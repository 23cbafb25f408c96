/*
 * Shows two report widgets in a test window and checks their visible text and geometry.
 */
#include "reports/ui/MetricTile.h"
#include "reports/ui/ResponsiveRow.h"
#include "support/UiTestWindow.h"

TEST(ReportViewsTest, AMetricLabelIsUpperCasedWithoutTheTurkishDottedCapital)
{
    UiTestWindow window(AppLanguage::tr);
    for (const auto& [label, shown] :
         {std::pair{"Ortalama adisyon", "ORTALAMA ADISYON"}, std::pair{"Kişi", "KIŞI"}}) {
        MetricTile tile(QString::fromUtf8(label), QStringLiteral("₺12,00"), &window);
        tile.show();
        EXPECT_EQ(visibleText(&tile, QStringLiteral("metricLabel")), QString::fromUtf8(shown));
        EXPECT_EQ(visibleText(&tile, QStringLiteral("metricValue")), QStringLiteral("₺12,00"));
    }
}

TEST(ReportViewsTest, ARowStandsSideBySideFromItsBreakpointByItsWeights)
{
    UiTestWindow window;
    auto* first = new QWidget;
    auto* second = new QWidget;
    ResponsiveRow row({first, second}, {1, 3}, 1280, &window);
    row.show();
    // One pixel below the breakpoint the children stack. At 1280 the 16 pixel gap leaves 1264,
    // shared 1 to 3 as 316 and 948.
    for (const int width : {1279, 1280}) {
        SCOPED_TRACE(width);
        row.resize(width, 200);
        UiTestWindow::settle();
        EXPECT_EQ(row.isRow(), width >= 1280);
        if (row.isRow()) {
            EXPECT_EQ(first->y(), second->y());
            EXPECT_NEAR(second->width(), 3 * first->width(), 4);
            EXPECT_EQ(first->width() + second->width() + 16, width);
        } else {
            EXPECT_EQ(first->width(), width);
            EXPECT_EQ(second->y(), first->y() + first->height() + 16);
        }
    }
}
