/*
 * Grabs a stack of two rows as an image and reads single pixels to find the divider under each,
 * then takes the last row off again.
 */
#include "shell/ui/RowStack.h"

#include "shell/ui/AppTheme.h"
#include "support/UiTestWindow.h"

#include <QImage>

TEST(RowStackTest, PaintsADividerUnderEveryRow)
{
    UiTestWindow window;
    auto* stack = new RowStack(&window);
    for (int i = 0; i < 2; ++i) {
        auto* row = new QWidget(stack);
        row->setFixedHeight(20);
        stack->appendRow(row);
    }
    stack->resize(200, 100);
    stack->show();
    UiTestWindow::settle();
    const QImage image = stack->grab().toImage();
    const QColor line = AppTheme::of(stack).outlineVariant();
    EXPECT_EQ(image.pixelColor(10, 20), line); // under the first row (0-19)
    EXPECT_EQ(image.pixelColor(10, 41), line); // under the second (21-40)
    EXPECT_NE(image.pixelColor(10, 10), line);
    EXPECT_NE(image.pixelColor(10, 60), line);

    // A taken row is deleted here, by the caller, and no longer counts.
    delete stack->takeLastRow();
    EXPECT_EQ(stack->rowCount(), 1);
}
