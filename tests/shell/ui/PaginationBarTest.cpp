#include "shell/ui/PaginationBar.h"

#include "support/UiTestWindow.h"

// Page buttons stay and point at their new pages as the list pages on; a button pressed goes to
// the page it shows now.
TEST(PaginationBarTest, KeepsItsButtonsAndPointsThemAtTheShownPages)
{
    UiTestWindow window;
    QList<int> asked;
    auto* bar = new PaginationBar([&asked](int page) { asked.append(page); }, {}, &window);
    bar->show();
    bar->setState(1, 250, 20);
    EXPECT_EQ(bar->shownButtons(), (QList<int>{1, 2, 3, 4, 0, 250}));
    auto* second = bar->findChild<PageNumberButton*>(QStringLiteral("page-2"));
    ASSERT_TRUE(second);
    const qsizetype views = bar->findChildren<QWidget*>().size();

    bar->setState(1, 250, 20); // the same state changes nothing
    EXPECT_EQ(bar->findChildren<QWidget*>().size(), views);
    EXPECT_FALSE(findVisible<QWidget>(bar, QStringLiteral("pagePrevious"))->isEnabled());

    bar->setState(2, 250, 20);
    EXPECT_TRUE(second->isSelected());
    EXPECT_TRUE(findVisible<QWidget>(bar, QStringLiteral("pagePrevious"))->isEnabled());
    bar->setState(250, 250, 20);
    EXPECT_EQ(bar->shownButtons(), (QList<int>{1, 0, 247, 248, 249, 250}));
    EXPECT_FALSE(findVisible<QWidget>(bar, QStringLiteral("pageNext"))->isEnabled());
    clickKey(bar, QStringLiteral("page-248"));
    clickKey(bar, QStringLiteral("pagePrevious"));
    EXPECT_EQ(asked, (QList<int>{248, 249}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar->findChildren<PageNumberButton*>().size(), 5);
}
