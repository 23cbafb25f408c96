/*
 * Shows two notices one after the other in the same window and checks that only the second is
 * left, in place and with a working action button.
 */
#include "shell/ui/SnackBar.h"

#include "support/UiTestWindow.h"

TEST(SnackBarTest, ANewNoticeReplacesTheOneShowing)
{
    UiTestWindow window(AppLanguage::tr);
    showSavedSnackBar(&window);
    ASSERT_TRUE(SnackBar::current(&window));
    EXPECT_EQ(SnackBar::current(&window)->message(), QStringLiteral("Kaydedildi"));

    int shown = 0;
    SnackBar::show(&window, QStringLiteral("Yazdırılamadı: Mutfak"),
                   SnackBarAction{QStringLiteral("Yazıcılar"), [&] { ++shown; }},
                   QStringLiteral("print-failed"));
    QCoreApplication::processEvents();
    // Bars are counted by visibility, so a replaced one that is hidden but not yet deleted does
    // not count.
    const QList<SnackBar*> visible = [&] {
        QList<SnackBar*> bars;
        for (SnackBar* bar : window.findChildren<SnackBar*>())
            if (bar->isVisible())
                bars.append(bar);
        return bars;
    }();
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible[0]->objectName(), QStringLiteral("print-failed"));
    EXPECT_EQ(visible[0]->message(), QStringLiteral("Yazdırılamadı: Mutfak"));
    // At the bottom of the window, at most 560 wide.
    EXPECT_LE(visible[0]->width(), 560);
    // QRect::bottom() is top + height - 1, hence the extra 1 beside the gap of 16.
    EXPECT_EQ(visible[0]->geometry().bottom(), window.height() - 16 - 1);
    clickKey(&window, QStringLiteral("snackBarAction"));
    EXPECT_EQ(shown, 1);
}
