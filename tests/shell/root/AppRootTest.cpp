/*
 * Exercises the root widget through its life: start-up behind a progress screen, hand-over of the
 * opened context, a reload, an identity refresh, destruction in the middle of a reload, and theme
 * changes. Each test builds a context over a temporary folder, gives it to a root and reads the
 * outcome back from the root's container and its child widgets, found by object name. The
 * preferences and the token store belong to both the fixture and the root, so a preference changed
 * by a test is seen by a root already running. A counter of database openings tells a full reload
 * from a mere swap of the container.
 */
#include "shell/root/AppRoot.h"

#include "RootTestContext.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "shell/AppProviders.h"
#include "shell/DeviceIdentityBootstrap.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/root/AppView.h"
#include "support/AwaitTask.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A paired terminal: its identity needs no seeding, so the root starts on an empty database.
class AppRootTest : public ::testing::Test
{
protected:
    // The mode and the branch must be stored before `context()` runs, because the identity is
    // bootstrapped there from these preferences.
    void SetUp() override
    {
        m_prefs->setString(QStringLiteral("device.mode"), QStringLiteral("TERMINAL"));
        m_prefs->setString(QStringLiteral("device.branchId"), QStringLiteral("branch-of-hub"));
        // Awaited, so the token is in the store before a context is built on it.
        awaitTask(m_tokens->writeToken(QString::fromLatin1(TokenStore::hubToken), QStringLiteral("t")));
    }

    // Opens the database at once, so `m_opens` is already 1 when it returns. The callback holds
    // `this`, so the context must not outlive the fixture.
    AppContext context()
    {
        return openedRootContext(m_prefs, m_tokens, m_dir.path(), [this] { ++m_opens; });
    }

    // Declared first: the members below take their paths from it, and it is destroyed after them,
    // while the folder is still needed.
    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
    std::shared_ptr<TokenStore> m_tokens =
        FileTokenStore::load(FileTokenStore::filePathIn(m_dir.path()), *m_prefs);
    // 1 after `context()`, 2 after one reload.
    int m_opens = 0;
};

} // namespace

TEST_F(AppRootTest, ShowsTheAppViewInAContainerHoldingTheRootObjects)
{
    AppRoot root(context());
    ASSERT_TRUE(root.container());
    EXPECT_EQ(root.identity().branchId, QStringLiteral("branch-of-hub"));
    // Addresses are compared here, since the container must hand out the very objects of the
    // context and not equal ones.
    EXPECT_EQ(&root.container()->read(sharedPreferencesProvider), m_prefs.get());
    EXPECT_EQ(&root.container()->read(tokenStoreProvider), m_tokens.get());
    EXPECT_EQ(&root.container()->read(appDatabaseProvider), root.database().get());
    EXPECT_EQ(root.container()->read(deviceIdentityProvider), root.identity());
    ASSERT_TRUE(root.findChild<QStackedWidget*>(QStringLiteral("pageArea")));
    // The navigation has started: a terminal that is set up opens on the login.
    EXPECT_TRUE(root.findChild<QWidget*>(QStringLiteral("setupWizardScreen")) ||
                root.findChild<QWidget*>(QStringLiteral("staffLoginScreen")));
}

TEST_F(AppRootTest, AReloadReopensTheDatabaseAndRebuildsEveryService)
{
    AppRoot root(context());
    const QString firstKey = root.scopeKey();
    // Kept for comparing addresses only; the object may be gone after the reload, so it must not
    // be dereferenced then.
    const ClockTick* firstTick = &root.container()->read(clockTickProvider);
    const AppDatabase* firstDb = root.database().get();
    // Becomes null when the view is deleted, which is how the test sees that the reload dropped
    // the old view.
    QPointer<AppView> firstView = root.appView();

    auto reload = reloadAppAction(firstView);
    ASSERT_TRUE(reload);
    // Not awaited yet: the two checks that follow need the reload still in flight.
    auto running = reload();
    EXPECT_TRUE(root.isReloading());
    EXPECT_FALSE(root.findChild<QWidget*>(QStringLiteral("progressIndicator"))->isHidden());
    EXPECT_TRUE(awaitTask(std::move(running)));

    EXPECT_FALSE(root.isReloading());
    // One opening came from `context()` and one from the reload.
    EXPECT_EQ(m_opens, 2);
    EXPECT_NE(root.database().get(), firstDb);
    EXPECT_NE(root.scopeKey(), firstKey);
    EXPECT_FALSE(firstView);
    EXPECT_NE(&root.container()->read(clockTickProvider), firstTick);
}

TEST_F(AppRootTest, ShowsTheProgressUntilTheStartUpHandsOverItsObjects)
{
    AppRoot root;
    EXPECT_EQ(root.state(), AppRoot::State::Starting);
    EXPECT_FALSE(root.container());
    EXPECT_FALSE(root.appView());
    auto* stack = root.findChild<QWidget*>(QStringLiteral("progressScreen"));
    ASSERT_TRUE(stack);
    EXPECT_FALSE(stack->isHidden());

    int rebuilds = 0;
    // Connected before the hand-over, so the signal of the first build is counted too.
    QObject::connect(&root, &AppRoot::rebuilt, [&] { ++rebuilds; });
    root.showApplication(context());
    EXPECT_EQ(root.state(), AppRoot::State::Showing);
    EXPECT_EQ(rebuilds, 1);
    ASSERT_TRUE(root.appView());
    EXPECT_FALSE(root.appView()->isHidden());
    EXPECT_TRUE(stack->isHidden());
    EXPECT_EQ(&root.container()->read(sharedPreferencesProvider), m_prefs.get());
}

TEST_F(AppRootTest, ARootThatGoesAwayDuringAReloadIsNotTouchedAgain)
{
    AppContext c = context();
    // The root goes away while the database is being reopened, and only then does the
    // reopened database arrive.
    const QString folder = m_dir.path();
    std::unique_ptr<AppRoot> root;
    QTimer gone;
    QTimer released;
    gone.setSingleShot(true);
    released.setSingleShot(true);
    // Fixes the order: the root is destroyed first, and only then does the second timer let the
    // waiting opening go on.
    QObject::connect(&gone, &QTimer::timeout, [&root, &released] {
        root.reset();
        released.start(0);
    });
    // Replaced after `context()` has opened the first database, so only the reload runs it. The
    // captures live in the closure and not in the coroutine frame, so the closure must still exist
    // when `folder` is read after the wait.
    c.openDb = [folder, &gone, &released]() -> QCoro::Task<std::shared_ptr<AppDatabase>> {
        gone.start(0);
        co_await qCoro(&released, &QTimer::timeout);
        co_return std::make_shared<AppDatabase>(folder);
    };
    bool bootstrapped = false;
    auto bootstrap = c.bootstrapIdentity;
    c.bootstrapIdentity = [bootstrap, &bootstrapped](AppDatabase& db) {
        bootstrapped = true;
        return bootstrap(db);
    };
    root = std::make_unique<AppRoot>(std::move(c));
    // The task is held outside the root, because the root is gone before the task ends.
    QCoro::Task<bool> reload = root->reloadApp();
    EXPECT_TRUE(awaitTask(std::move(reload)));
    EXPECT_FALSE(root);
    // It went on with the actions it had taken, on nothing of the root.
    EXPECT_TRUE(bootstrapped);
}

TEST_F(AppRootTest, AnIdentityRefreshSwapsTheContainerOnTheOpenDatabase)
{
    AppRoot root(context());
    const QString firstKey = root.scopeKey();
    const AppDatabase* db = root.database().get();
    // The refresh reads the identity from the preferences again, so the new branch has to be
    // stored first.
    m_prefs->setString(QStringLiteral("device.branchId"), QStringLiteral("new-branch"));
    awaitTask(refreshDeviceIdentity(root.appView()));
    EXPECT_EQ(root.identity().branchId, QStringLiteral("new-branch"));
    EXPECT_EQ(root.container()->read(deviceIdentityProvider).branchId, QStringLiteral("new-branch"));
    EXPECT_EQ(root.database().get(), db);
    EXPECT_NE(root.scopeKey(), firstKey);
    // Still the one opening made by `context()`: a refresh keeps the database.
    EXPECT_EQ(m_opens, 1);

    // A widget under no root gets an empty action, and the refresh ends without effect.
    QWidget outside;
    EXPECT_FALSE(reloadAppAction(&outside));
    awaitTask(refreshDeviceIdentity(&outside)); // nothing to do
}

// Set BREVANO_SCREENSHOTS to a folder to keep the screenshots.
TEST_F(AppRootTest, DrawsTheLightAndDarkTheme)
{
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        m_prefs->setString(QStringLiteral("device.themeMode"), QString::fromLatin1(mode));
        AppRoot root(context());
        root.resize(1366, 820);
        const bool dark = QString::fromLatin1(mode) == QLatin1String("dark");
        EXPECT_EQ(root.appView()->theme().isDark(), dark);
        const QImage shot = root.grab().toImage();
        // A corner of the page, where only the background shows.
        EXPECT_EQ(shot.pixelColor(3, 3), dark ? QColor(0x11, 0x19, 0x21) : QColor(0xF6, 0xF7, 0xF8));
        const QString folder = qEnvironmentVariable("BREVANO_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(shot.save(
                QDir(folder).filePath(QStringLiteral("root-%1.png").arg(QString::fromLatin1(mode)))));
        }
    }
}

TEST_F(AppRootTest, AThemeChangeRepaintsTheRunningApplicationAtOnce)
{
    m_prefs->setString(QStringLiteral("device.themeMode"), QStringLiteral("light"));
    AppRoot root(context());
    root.resize(1366, 820);
    ASSERT_EQ(root.grab().toImage().pixelColor(3, 3), QColor(0xF6, 0xF7, 0xF8));
    // Held only to compare with the page shown after the change.
    QWidget* pageBefore = root.findChild<QStackedWidget*>(QStringLiteral("pageArea"))->currentWidget();

    root.container()->read(deviceSettingsProvider).setThemeMode(ThemeMode::dark);
    EXPECT_TRUE(root.appView()->theme().isDark());
    EXPECT_EQ(root.grab().toImage().pixelColor(3, 3), QColor(0x11, 0x19, 0x21));
    // The page shown was built anew in the new theme.
    EXPECT_NE(root.findChild<QStackedWidget*>(QStringLiteral("pageArea"))->currentWidget(), pageBefore);

    root.container()->read(deviceSettingsProvider).setThemeMode(ThemeMode::light);
    EXPECT_EQ(root.grab().toImage().pixelColor(3, 3), QColor(0xF6, 0xF7, 0xF8));
}
