/*
 * Checks that confirmDelete answers true for its delete button alone, and that DeleteButton runs
 * its action only after that answer. Each question is a task: the test presses a widget first and
 * awaits the answer afterwards.
 */
#include "shell/ui/ConfirmDelete.h"

#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QLabel>

TEST(ConfirmDeleteTest, OnlyDeleteSaysYesAndAPressOutsideCountsAsNo)
{
    UiTestWindow window(AppLanguage::tr);
    QCoro::Task<bool> asked = confirmDelete(&window, QStringLiteral("Çay"));
    EXPECT_EQ(findVisible<QLabel>(&window, QStringLiteral("confirmDeleteMessage"))->text(),
              QStringLiteral("\"Çay\" kalıcı olarak silinecek."));
    // A corner of the overlay, outside the question; the press ends the task with false, as Cancel
    // does.
    QTest::mouseClick(findVisible(&window, QStringLiteral("modalOverlay")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(awaitTask(std::move(asked)));

    QCoro::Task<bool> cancelled = confirmDelete(&window, QStringLiteral("Çay"));
    clickKey(&window, QStringLiteral("confirmDeleteCancel"));
    EXPECT_FALSE(awaitTask(std::move(cancelled)));

    QCoro::Task<bool> confirmed = confirmDelete(&window, QStringLiteral("Çay"));
    clickKey(&window, QStringLiteral("confirmDeleteConfirm"));
    EXPECT_TRUE(awaitTask(std::move(confirmed)));
}

TEST(ConfirmDeleteTest, TheDeleteButtonDeletesOnlyAfterYes)
{
    UiTestWindow window;
    int deletions = 0;
    auto* button = new DeleteButton(
        QStringLiteral("Tea"),
        [&]() -> QCoro::Task<void> {
            ++deletions;
            co_return;
        },
        &window);
    button->show();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Delete"));
    clickKey(&window, QStringLiteral("deleteButton"));
    clickKey(&window, QStringLiteral("confirmDeleteCancel"));
    // Gives a deletion started by mistake the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(deletions, 0);
    clickKey(&window, QStringLiteral("deleteButton"));
    clickKey(&window, QStringLiteral("confirmDeleteConfirm"));
    // The action may run only after the answer has been delivered through the event loop, hence
    // the wait.
    EXPECT_TRUE(waitUntil([&] { return deletions == 1; }));
}
