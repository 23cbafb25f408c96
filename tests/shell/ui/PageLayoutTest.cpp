#include "shell/ui/PageLayout.h"

#include "shell/ui/DataPanel.h"
#include "support/UiTestWindow.h"

#include <QLabel>
#include <QScrollArea>

// A page whose last card grows to the window's height: a short card above, then a titled panel
// with one short line in it.
TEST(PageLayoutTest, AGrowingLastPanelGivesTheExtraHeightToItsBodyNotToItsTitle)
{
    UiTestWindow window;
    auto* above = new QLabel(QStringLiteral("Hub"));
    above->setFixedHeight(200);
    auto* body = new QLabel(QStringLiteral("No paired devices yet"));
    auto* panel = new DataPanel(QStringLiteral("Paired devices"), {}, body, nullptr, true);
    auto* page = new PageLayout(
        {QStringLiteral("Hub & Devices"), std::nullopt, {}, {above, panel}, 240, true}, &window);
    page->show();
    auto* title = panel->findChild<QLabel*>(QStringLiteral("dataPanelTitle"));
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(title && scroll);

    for (const int width : {1280, 959}) {
        SCOPED_TRACE(width);
        page->resize(width, 800);
        UiTestWindow::settle();
        EXPECT_LE(title->height(), title->sizeHint().height() + 1);
        EXPECT_GE(scroll->height(), body->sizeHint().height());
    }
    // Wide, the panel still reaches down to the window's foot.
    page->resize(1280, 800);
    UiTestWindow::settle();
    EXPECT_GT(panel->height(), 400);
}
