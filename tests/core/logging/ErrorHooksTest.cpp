/*
 * Checks that critical Qt messages and the exception of a detached coroutine end up as ERROR lines
 * in the app log. The fixture creates a logger in a temporary directory before it installs the
 * hooks, and undoes both process-wide settings after the test. The tests read the lines back
 * through the logger. The last test runs without the fixture and sets the logger to null itself.
 */
#include "core/logging/ErrorHooks.h"

#include "core/logging/FileLogger.h"
#include "support/AwaitTask.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(testCategory, "brevano.test")

class ErrorHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logger = createAppLogger(m_dir.path());
        installErrorHooks();
    }
    void TearDown() override
    {
        // Passing nullptr restores Qt's default handler, so messages of later tests don't go
        // through these hooks.
        qInstallMessageHandler(nullptr);
        setAppLogger(nullptr);
    }
    QStringList lines() { return awaitTask(m_logger->readRecentLogLines()); }

    // Declared before m_logger: members are destroyed in reverse order, so the fixture lets go of
    // the logger before the directory is removed.
    QTemporaryDir m_dir;
    std::shared_ptr<AppLogger> m_logger;
};

QCoro::Task<void> failingTask()
{
    // Awaits a task that is already finished, so the throw comes after a co_await. The exception
    // is kept in the returned task and doesn't reach the caller of failingTask().
    co_await QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
    throw std::runtime_error("boom");
}

} // namespace

TEST_F(ErrorHooksTest, LogsQtCriticalMessagesWithTheirContextAndKeepsWarningsOut)
{
    qCWarning(testCategory) << "only a warning";
    qCCritical(testCategory).noquote() << "disk full";

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral(" ERROR   Qt: brevano.test")));
    EXPECT_TRUE(logged.first().endsWith(QStringLiteral(" | disk full")));
}

TEST_F(ErrorHooksTest, LogsTheErrorOfADetachedTask)
{
    detachTask(failingTask());
    // Nothing awaits the detached task, so the test polls the log until its line appears.
    ASSERT_TRUE(waitUntil([&] { return !lines().isEmpty(); }));
    EXPECT_TRUE(lines().first().endsWith(QStringLiteral(" ERROR   Yakalanmamış hata | boom")));
}

TEST(FileLoggerTest, WritesNothingToFilesBeforeALoggerExists)
{
    setAppLogger(nullptr);
    QTemporaryDir dir;
    logWarning(QStringLiteral("erken"), QStringLiteral("hata"));
    const auto logger = createAppLogger(dir.path());
    logInfo(QStringLiteral("sonra"));
    const QStringList logged = awaitTask(logger->readRecentLogLines());
    setAppLogger(nullptr);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().endsWith(QStringLiteral(" INFO    sonra")));
}
