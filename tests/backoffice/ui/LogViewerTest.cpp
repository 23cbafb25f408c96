/*
 * Checks that the log viewer loads the tail of today's log file, copies exactly the lines it
 * shows, and handles having nothing to show. Each test prepares the log folder first and then
 * opens a viewer on it, because the viewer reads its lines while opening.
 */
#include "backoffice/ui/LogViewer.h"

#include "core/logging/AppLogger.h"
#include "shell/ui/SnackBar.h"
#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

class LogViewerTest : public ::testing::Test
{
protected:
    // Returns only once the lines are loaded. The optional tells "not loaded yet" from "loaded but
    // empty", so an empty log also ends the wait.
    LogViewer* open(std::shared_ptr<AppLogger> logger)
    {
        auto* viewer = new LogViewer(std::move(logger), &m_window);
        viewer->resize(640, 600);
        viewer->show();
        EXPECT_TRUE(waitUntil([viewer] { return viewer->lines().has_value(); }));
        return viewer;
    }

    QTemporaryDir m_dir;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(LogViewerTest, ShowsTheLast300LinesAndCopiesThem)
{
    auto logger = std::make_shared<AppLogger>(m_dir.path());
    {
        // The inner block destroys the QFile, which flushes and closes it before the viewer reads
        // the same path.
        QFile today(logger->filePathFor(QDateTime::currentDateTime()));
        ASSERT_TRUE(today.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 1000; ++i)
            today.write(QByteArray("line ") + QByteArray::number(i) + '\n');
    }
    LogViewer* viewer = open(logger);
    ASSERT_EQ(viewer->lines()->size(), 300);
    // The last 300 of 1000 lines start at 1000 - 300 + 1 = 701.
    EXPECT_EQ(viewer->lines()->first(), QStringLiteral("line 701"));
    EXPECT_EQ(viewer->lines()->last(), QStringLiteral("line 1000"));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("logs-text")));

    clickKey(&m_window, QStringLiteral("logs-copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), viewer->lines()->join(QLatin1Char('\n')));
    ASSERT_TRUE(SnackBar::current(&m_window));
    EXPECT_EQ(SnackBar::current(&m_window)->message(), QStringLiteral("Logs copied to clipboard"));
}

TEST_F(LogViewerTest, WithoutEntriesItSaysSoAndOffersNothingToCopy)
{
    // A logger whose folder holds no file and a null logger must look the same to the user.
    for (const std::shared_ptr<AppLogger>& logger :
         {std::make_shared<AppLogger>(m_dir.path()), std::shared_ptr<AppLogger>()}) {
        SCOPED_TRACE(logger ? "empty folder" : "no logger");
        LogViewer* viewer = open(logger);
        EXPECT_TRUE(viewer->lines()->isEmpty());
        EXPECT_TRUE(findVisible(viewer, QStringLiteral("logs-empty")));
        // The copy button stays visible but disabled.
        EXPECT_FALSE(findVisible<QWidget>(viewer, QStringLiteral("logs-copy"))->isEnabled());
        delete viewer;
    }
}
