/*
 * Opens the dialog panel in a test window, presses its widgets by object name and checks the
 * panel's size, its buttons and the bool its task ends with. showAppDialog starts a dialog and
 * returns a task; a test acts on the window first and awaits that task afterwards. The result is
 * true after a primary press that succeeds, and false after the close button, the backdrop or the
 * secondary button. A primary action that returns false or throws does not end the task, so the
 * same panel takes another press.
 */
#include "shell/ui/AppDialog.h"

#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>

namespace {

QWidget* panelOf(QWidget* window) { return findVisible(window, QStringLiteral("appDialog")); }

} // namespace

TEST(AppDialogTest, ThePanelIsTheWholeWindowBelow600AndItsOwnWidthFrom600)
{
    // 599 is the last width the panel fills completely; at 600 and at 1280 it is 440 wide.
    for (const auto& [windowWidth, expected] :
         {std::pair{599, 599}, std::pair{600, 440}, std::pair{1280, 440}}) {
        SCOPED_TRACE(windowWidth);
        UiTestWindow window(AppLanguage::en, false, QSize(windowWidth, 700));
        AppDialogOptions options;
        options.title = QStringLiteral("Edit");
        options.body = [](QWidget* parent) { return new QLabel(QStringLiteral("body"), parent); };
        AppDialog::open(&window, options);
        QWidget* panel = panelOf(&window);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->width(), expected);
        EXPECT_EQ(panel->height(), 700);
        // The panel's top right corner in window coordinates: in the 1280 window the panel spans x
        // from 840 to 1280.
        EXPECT_EQ(panel->mapTo(&window, QPoint(panel->width(), 0)).x(), windowWidth); // at the right edge
        // The options name no button texts, so these are the defaults for English.
        EXPECT_EQ(findVisible<QPushButton>(&window, QStringLiteral("appDialogPrimary"))->text(),
                  QStringLiteral("Save"));
        EXPECT_EQ(findVisible<QPushButton>(&window, QStringLiteral("appDialogSecondary"))->text(),
                  QStringLiteral("Cancel"));
    }
}

TEST(AppDialogTest, APrimaryActionReturningFalseKeepsThePanelAndOnePressRunsItOnce)
{
    UiTestWindow window;
    int runs = 0;
    bool outcome = false;
    QObject gate;
    AppDialogOptions options;
    options.title = QStringLiteral("Form");
    // The action reads these locals by reference, outcome even after it resumes, so they must live
    // until the task has ended.
    options.primaryAction = [&]() -> QCoro::Task<bool> {
        ++runs;
        co_await qCoro(&gate, &QObject::objectNameChanged); // the test decides when it ends
        co_return outcome;
    };
    QCoro::Task<bool> shown = showAppDialog(&window, options);
    auto* primary = findVisible<QPushButton>(&window, QStringLiteral("appDialogPrimary"));

    for (int round = 0; round < 2; ++round) {
        clickKey(&window, QStringLiteral("appDialogPrimary"));
        clickKey(&window, QStringLiteral("appDialogPrimary")); // ignored while busy
        EXPECT_FALSE(primary->isEnabled());
        // setObjectName signals only when the name changes, so every release needs a new one: "0",
        // "1" and finally "done".
        gate.setObjectName(QString::number(round));
        EXPECT_TRUE(waitUntil([&] { return primary->isEnabled(); }));
        EXPECT_TRUE(panelOf(&window));
    }
    // Four presses but two runs: the second press of each round met a disabled button.
    EXPECT_EQ(runs, 2);
    // Must be set before the gate opens, because the action reads outcome when it resumes.
    outcome = true;
    clickKey(&window, QStringLiteral("appDialogPrimary"));
    gate.setObjectName(QStringLiteral("done"));
    EXPECT_TRUE(awaitTask(std::move(shown)));
    EXPECT_EQ(runs, 3);
}

TEST(AppDialogTest, CloseAndBackdropNeverRunTheSecondaryActionWhichRunsOnceByItsButton)
{
    UiTestWindow window;
    int secondaryRuns = 0;
    AppDialogOptions options;
    options.title = QStringLiteral("Filters");
    options.secondaryAction = [&] { ++secondaryRuns; };

    QCoro::Task<bool> closed = showAppDialog(&window, options);
    clickKey(&window, QStringLiteral("appDialogClose"));
    EXPECT_FALSE(awaitTask(std::move(closed)));

    QCoro::Task<bool> backdrop = showAppDialog(&window, options);
    QWidget* overlay = findVisible(&window, QStringLiteral("modalOverlay"));
    ASSERT_TRUE(overlay);
    // A point in the top left corner, which hits the overlay only while the panel at the right
    // edge leaves it free.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(awaitTask(std::move(backdrop)));
    EXPECT_EQ(secondaryRuns, 0);

    QCoro::Task<bool> secondary = showAppDialog(&window, options);
    clickKey(&window, QStringLiteral("appDialogSecondary"));
    // The secondary button gives false just as closing does; the counter is what tells them apart.
    EXPECT_FALSE(awaitTask(std::move(secondary)));
    EXPECT_EQ(secondaryRuns, 1);

    // Without a primary action the primary button closes at once, as a success.
    QCoro::Task<bool> plain = showAppDialog(&window, options);
    clickKey(&window, QStringLiteral("appDialogPrimary"));
    EXPECT_TRUE(awaitTask(std::move(plain)));
}

TEST(AppDialogTest, AThrowingPrimaryActionLeavesThePanelOpenAndUsable)
{
    UiTestWindow window;
    AppDialogOptions options;
    options.title = QStringLiteral("Form");
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception
    // travels in the task instead of leaving the call itself.
    options.primaryAction = []() -> QCoro::Task<bool> {
        throw std::runtime_error("disk full");
        co_return true;
    };
    QCoro::Task<bool> shown = showAppDialog(&window, options);
    clickKey(&window, QStringLiteral("appDialogPrimary"));
    EXPECT_TRUE(panelOf(&window));
    // An enabled button shows that the busy state ended although the action threw.
    EXPECT_TRUE(findVisible<QPushButton>(&window, QStringLiteral("appDialogPrimary"))->isEnabled());
    clickKey(&window, QStringLiteral("appDialogClose"));
    EXPECT_FALSE(awaitTask(std::move(shown)));
}
