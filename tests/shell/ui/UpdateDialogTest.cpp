/*
 * Runs the update dialog and the manual update check against a test server, with the program at
 * build 7 and the offers at build 8. The fixture puts its own updater into the provider container
 * before a test reads from it, so the updater in use has that server's address and a temporary
 * folder. Tests set what the server answers first and then await the call under test.
 */
#include "shell/ui/UpdateDialog.h"

#include "shell/AppUpdateNotifier.h"
#include "shell/AppUpdater.h"
#include "shell/fixtures/UpdateServer.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class UpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppUpdater::Options options;
        options.baseUrl = m_server.base();
        options.currentBuild = 7;
        options.updatesFolder = QDir(m_dir.path()).filePath(QStringLiteral("updates"));
        // Does nothing, so that the test process would keep running if the updater asked to exit.
        options.exitProgram = [] {};
        m_scope.container().overrideWith(appUpdaterProvider,
                                         std::make_shared<AppUpdater>(std::move(options)));
    }
    // The hash is taken from the given bytes, not from what the server holds, so a test can make
    // the two differ.
    AppUpdate offered(const QByteArray& installer) const
    {
        return {QStringLiteral("1.2.0"), 8, m_server.installerUrl(),
                sha256Of(installer),     0, QStringLiteral("Notes")};
    }
    AppUpdateNotifier& notifier() { return m_scope.container().read(appUpdateNotifierProvider); }

    QTemporaryDir m_dir;
    UpdateServer m_server;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(UpdateDialogTest, LaterDeclinesTheBuildForThisRun)
{
    notifier().offer(offered("x"));
    // The task ends with the dialog still open, so its text and buttons can be used next.
    awaitTask(showUpdateDialog(&m_window, UpdateServices::from(m_scope.container()), offered("x")));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("update-headline")),
              QStringLiteral("Brevano 1.2.0 (8) is ready to install. Update now?"));
    clickKey(&m_window, QStringLiteral("appDialogSecondary"));
    UiTestWindow::settle();
    EXPECT_TRUE(notifier().isDismissed(8));
    EXPECT_FALSE(notifier().available());
}

TEST_F(UpdateDialogTest, AFailedDownloadIsShownInThePanelWhichStaysOpen)
{
    // The offer carries the hash of "original" while the server sends "tampered", so the check
    // after the download fails.
    m_server.installer = "tampered";
    awaitTask(showUpdateDialog(&m_window, UpdateServices::from(m_scope.container()), offered("original")));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(
        waitUntil([this] { return !visibleText(&m_window, QStringLiteral("update-error")).isEmpty(); }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("update-error")),
              QStringLiteral("The downloaded file could not be verified"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("update-progress")));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("update-sheet")));
}

TEST_F(UpdateDialogTest, TheManualCheckSaysWhenThereIsNothingOrNoServer)
{
    const struct
    {
        int status;
        const char* notice;
    } cases[] = {{200, "Brevano is up to date"}, {404, "Could not reach the update server"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        m_server.status = c.status;
        awaitTask(checkForUpdatesNow(&m_window, UpdateServices::from(m_scope.container())));
        ASSERT_TRUE(SnackBar::current(&m_window));
        EXPECT_EQ(SnackBar::current(&m_window)->message(), QString::fromUtf8(c.notice));
    }
    // The loop leaves the server at 404, so it is set back before build 8, newer than 7, is
    // offered.
    m_server.status = 200;
    m_server.offer(8, sha256Of("x"));
    awaitTask(checkForUpdatesNow(&m_window, UpdateServices::from(m_scope.container())));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("update-sheet")));
}
