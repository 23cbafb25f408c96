// The question about the opening cash that the signed-in shell asks after a sign-in.
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/ShellDialogs.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QStackedWidget>

namespace {

class OpeningCashPromptTest : public ::testing::Test
{
protected:
    // Builds the view with nobody signed in; each test signs in itself, since the sign-in is what
    // brings the question.
    OpeningCashPromptTest()
    {
        setAnimationsEnabled(false);
        m_view = std::make_unique<AppView>(m_scope.container());
        m_view->resize(1280, 800);
        installAppNavigation(m_scope.container(), *m_view);
        m_view->show();
        UiTestWindow::settle();
    }

    // Signs the manager in afresh; the question must come.
    void signInAndAnswerLater()
    {
        // The first call of a test finds no session to clear; a later one must end the running
        // session to make the next sign-in a new one.
        if (m_scope.session().session())
            m_scope.session().clearSession();
        m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(waitUntil(
            [this] { return findVisible(m_view.get(), QStringLiteral("opening-cash-ask")) != nullptr; }));
        clickKey(m_view.get(), QStringLiteral("opening-cash-later"));
        UiTestWindow::settle();
    }

    // Declared before the view, so the container outlives the widgets that use it.
    SeededScope m_scope;
    std::unique_ptr<AppView> m_view;
};

} // namespace

TEST_F(OpeningCashPromptTest, AManagerIsAskedOncePerSignIn)
{
    signInAndAnswerLater();
    // The shell drawn again (another page, another shell event) asks nothing more in this sign-in.
    AppRouter::of(m_view->pageArea())->go(QStringLiteral("/settings"));
    // Two moves, so the shell is drawn again more than once before the question is looked for.
    AppRouter::of(m_view->pageArea())->go(QStringLiteral("/reports"));
    UiTestWindow::settle();
    EXPECT_FALSE(findVisible(m_view.get(), QStringLiteral("opening-cash-ask")));
    // The dialogs note the login count they asked for. Equal counts mean that the current sign-in
    // has had its question.
    EXPECT_EQ(m_scope.container().read(shellDialogsProvider).promptedLoginCount,
              m_scope.session().loginCount());
    // A new sign-in asks again.
    signInAndAnswerLater();
}

TEST_F(OpeningCashPromptTest, OpeningTheRegisterFromTheQuestionOpensTheDay)
{
    // Does not use the helper, which would answer "later" and leave the day closed.
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    ASSERT_TRUE(waitUntil(
        [this] { return findVisible(m_view.get(), QStringLiteral("opening-cash-ask")) != nullptr; }));
    clickKey(m_view.get(), QStringLiteral("opening-cash-yes"));
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(m_view.get(), QStringLiteral("opening-cash")) != nullptr; }));
    // Typed with a decimal comma: 12,5 is 12.50, which the query expects as 1250 in hundredths.
    QTest::keyClicks(findVisible(m_view.get(), QStringLiteral("opening-cash")), QStringLiteral("12,5"));
    clickKey(m_view.get(), QStringLiteral("appDialogPrimary"));
    EXPECT_TRUE(waitUntil([this] {
        return m_scope.count(QStringLiteral(
                   "SELECT COUNT(*) FROM cash_movements WHERE type = 'OPENING_FLOAT' AND amount = 1250")) ==
               1;
    }));
    // With the day open, the next sign-in asks nothing.
    m_scope.session().clearSession();
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    // The question must stay away, so a passing run waits the full 500 ms; the short limit keeps
    // that cheap.
    EXPECT_FALSE(
        waitUntil([this] { return findVisible(m_view.get(), QStringLiteral("opening-cash-ask")) != nullptr; },
                  std::chrono::milliseconds(500)));
}
