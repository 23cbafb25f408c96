/*
 * Runs the setup restart flow on a seeded application scope with scripted answers, then checks its
 * outcome, whether setup still counts as completed and how many backups were added. The fixture
 * turns an Answers value into the callbacks the flow asks. Runs within one test share a scope, so
 * what one leaves behind is there for the next.
 */
#include "shell/SetupRestart.h"

#include "shell/BackupService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "support/SeededScope.h"

#include <QDir>
#include <QFile>

namespace {

QCoro::Task<bool> answer(bool yes) { co_return yes; }

struct Answers
{
    bool confirm = true;
    bool approve = true;
    // How many times the one who asked is still there when the flow looks.
    int stillAskedFor = 3;
};

class SetupRestartTest : public ::testing::Test
{
protected:
    SetupRestart::Result run(Answers answers)
    {
        // Shared, so the count lives on in the callback after this method's locals. With 1, the
        // first look answers true and the second false.
        auto left = std::make_shared<int>(answers.stillAskedFor);
        SetupRestart::Steps steps{[answers] { return answer(answers.confirm); },
                                  [answers] { return answer(answers.approve); },
                                  [left] { return (*left)-- > 0; }};
        return awaitTask(m_scope.container().read(setupRestartProvider).run(std::move(steps)));
    }
    bool setupCompleted()
    {
        return m_scope.container().read(deviceSettingsProvider).settings().setupCompleted;
    }
    qsizetype backups() { return m_scope.container().read(backupServiceProvider).listBackups().size(); }

    SeededScope m_scope;
};

} // namespace

TEST_F(SetupRestartTest, NothingIsResetUnlessConfirmedApprovedStillAskedAndBackedUp)
{
    struct Case
    {
        const char* what;
        Answers answers;
        qsizetype backups;
    };
    // A look count of 1 stops the flow before its backup, 2 only after it, so that backup stays
    // although nothing is reset.
    const Case cases[] = {
        {"not confirmed", {false, true, 3}, 0},
        {"not approved", {true, false, 3}, 0},
        {"page left during the approval", {true, true, 1}, 0},
        {"page left during the backup", {true, true, 2}, 1},
    };
    for (const Case& c : cases) {
        const qsizetype before = backups();
        EXPECT_EQ(run(c.answers).outcome, SetupRestart::Outcome::cancelled) << c.what;
        EXPECT_TRUE(setupCompleted()) << c.what;
        EXPECT_EQ(backups() - before, c.backups) << c.what;
    }

    // Must come last: it clears the completed flag that each case above expects to find set.
    EXPECT_EQ(run({}).outcome, SetupRestart::Outcome::restarted);
    EXPECT_FALSE(setupCompleted());
}

TEST_F(SetupRestartTest, ABackupThatFailsSaysWhyAndResetsNothing)
{
    // A file where the backups folder should be.
    QFile blocker(m_scope.container().read(backupsFolderProvider));
    // Opening for writing creates the file, and a folder cannot be made under a name already
    // taken.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const SetupRestart::Result result = run({});
    EXPECT_EQ(result.outcome, SetupRestart::Outcome::backupFailed);
    EXPECT_TRUE(
        result.failureText(AppLanguage::en).contains(QStringLiteral("backup folder could not be created")))
        << result.failureText(AppLanguage::en).toStdString();
    EXPECT_TRUE(
        result.failureText(AppLanguage::tr).startsWith(QStringLiteral("Yedek klasörü oluşturulamadı")));
    EXPECT_TRUE(setupCompleted());
}
