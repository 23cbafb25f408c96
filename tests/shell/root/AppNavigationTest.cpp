// The routes, redirects and signed-in shell of a whole application scope, as the root view builds
// them over a seeded branch.
#include "backoffice/StaffRepository.h"
#include "plugins/api/AudioPlayback.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ShellEvents.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppShell.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QStackedWidget>

namespace {

// Counts the starts of one background service.
class CountingService final : public BackgroundService
{
public:
    void start() override { ++starts; }
    int starts = 0;
};

// The audio plug-in as the shell's notices use it: every sound ends at once.
class InstantPlayback final : public AudioPlayback
{
public:
    // Reports started and then finished to the listener before returning, so a caller never has a
    // sound still in progress when it asks for the next one, and tests need no waiting for audio.
    void play(const QUrl& source, double, Listener listener) override
    {
        // Keeps only the file name, so the expectations do not depend on where the sound files are
        // stored.
        played.append(source.fileName());
        listener(Event::started, {});
        listener(Event::finished, {});
    }
    void stop() override {}
    void playSystemAlert() override {}
    QStringList played;
};

// Builds the complete view over a seeded scope for each test. GoogleTest creates a new fixture per
// test, so sessions, routes and counters start afresh every time.
class AppNavigationTest : public ::testing::Test
{
protected:
    // The flag goes straight to the seeded scope: true starts with setup already done, so the
    // first page is the login; false leaves the setup wizard in front.
    explicit AppNavigationTest(bool setupCompleted = true)
        : m_scope(setupCompleted)
    {
        // Without animations, page and sheet changes take effect at once, which lets the tests
        // look for widgets right after a click.
        setAnimationsEnabled(false);
        // Both overrides come before the view is built, so that whatever the view or its
        // navigation reads from the container is already the test double and not the real network
        // or audio service.
        m_scope.container().overrideWith(networkServicesProvider, m_network);
        m_scope.container().overrideWith(audioPlaybackProvider, m_audio);
        m_view = std::make_unique<AppView>(m_scope.container());
        m_view->resize(1280, 800);
        // Navigation is installed before the view is shown, and the router is looked up only after
        // that, from the view's page area.
        installAppNavigation(m_scope.container(), *m_view);
        m_view->show();
        m_router = AppRouter::of(m_view->pageArea());
    }

    [[nodiscard]] QString location() const { return m_router->location(); }
    [[nodiscard]] AppShell* shell() const { return m_router->shell(); }
    // Changes only the width, then runs the pending events so that the layout has reacted before
    // the caller checks it.
    void resize(int width)
    {
        m_view->resize(width, 800);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the view declared further down goes away while
    // the scope and its container still exist. Keep the scope first.
    SeededScope m_scope;
    std::shared_ptr<CountingService> m_network = std::make_shared<CountingService>();
    std::shared_ptr<InstantPlayback> m_audio = std::make_shared<InstantPlayback>();
    std::unique_ptr<AppView> m_view;
    // Borrowed from the view's page area and set at the end of the constructor; the fixture never
    // deletes it.
    AppRouter* m_router = nullptr;
};

class FirstStartNavigationTest : public AppNavigationTest
{
protected:
    FirstStartNavigationTest()
        : AppNavigationTest(false)
    {
    }
};

} // namespace

TEST_F(FirstStartNavigationTest, SetupComesFirstAndFinishingItLeadsToTheLogin)
{
    EXPECT_EQ(location(), QStringLiteral("/setup"));
    // Asking for the login while setup is unfinished is redirected straight back to the setup
    // page.
    m_router->go(QStringLiteral("/login"));
    EXPECT_EQ(location(), QStringLiteral("/setup"));
    // Walks the wizard in order: next, the hub role, next, then no demo data. The final next is
    // left out because the test has to read the refresh count before it.
    for (const char* key : {"setup-next", "setup-role-HUB", "setup-next", "setup-demo-no"})
        clickKey(m_view.get(), QString::fromLatin1(key));
    EXPECT_TRUE(findVisible(m_view.get(), QStringLiteral("setupWizardScreen")));
    // Read just before the last click, so the later comparison with refreshes + 1 proves that
    // finishing setup ran the redirects exactly once.
    const int refreshes = m_router->refreshCount();
    clickKey(m_view.get(), QStringLiteral("setup-next"));
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/login"); }));
    EXPECT_EQ(location(), QStringLiteral("/login")); // the flag change ran the redirects, no navigation
    EXPECT_EQ(m_router->refreshCount(), refreshes + 1);
    EXPECT_TRUE(findVisible(m_view.get(), QStringLiteral("staffLoginScreen")));
    // The login page starts the network services once its first staff list is painted.
    EXPECT_TRUE(waitUntil([&] { return m_network->starts > 0; }));
    // The wait above ends at any count over zero; this line additionally rules out a second start
    // up to this point.
    EXPECT_EQ(m_network->starts, 1);
}

TEST_F(AppNavigationTest, SignInLeadsToTablesAndSignOutAnywhereBackToTheLogin)
{
    EXPECT_EQ(location(), QStringLiteral("/login"));
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    // Checked without waiting: the redirect away from the login has to be complete when signIn
    // returns.
    EXPECT_EQ(location(), QStringLiteral("/tables"));
    ASSERT_TRUE(shell());
    EXPECT_TRUE(findVisible(m_view.get(), QStringLiteral("tables-screen")));
    m_router->go(QStringLiteral("/settings/design"));
    EXPECT_TRUE(findVisible(m_view.get(), QStringLiteral("designCatalogScreen")));
    EXPECT_EQ(shell()->selectedSection(), ShellSection::settings);

    // An unknown path shows the error page inside the view, and the router stays usable: the next
    // go leaves it normally.
    m_router->go(QStringLiteral("/no/such/page"));
    EXPECT_TRUE(findVisible(m_view.get(), QStringLiteral("routerErrorPage")));

    m_router->go(QStringLiteral("/finance"));
    clickKey(m_view.get(), QStringLiteral("shell-profile"));
    clickKey(m_view.get(), QStringLiteral("shell-lock"));
    EXPECT_EQ(location(), QStringLiteral("/login"));
    EXPECT_FALSE(m_scope.session().session().has_value());
}

TEST_F(AppNavigationTest, TheRailFrom600TheBottomBarBelowWithoutLosingTheRoute)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    m_router->go(QStringLiteral("/customers"));
    // Tests both sides of the breakpoint, 600 with the rail and 599 with the bottom bar, then goes
    // wide again to show that the switch works in both directions.
    for (const auto& [width, rail] : {std::pair{600, true}, std::pair{599, false}, std::pair{1280, true}}) {
        SCOPED_TRACE(width);
        resize(width);
        EXPECT_EQ(shell()->hasRail(), rail);
        EXPECT_EQ(bool(findVisible(m_view.get(), QStringLiteral("navigationRail"))), rail);
        EXPECT_EQ(bool(findVisible(m_view.get(), QStringLiteral("bottomBar"))), !rail);
        EXPECT_EQ(location(), QStringLiteral("/customers"));
    }
    // The cashier: accounts and reports, no settings.
    EXPECT_EQ(shell()->visibleSections(),
              (QList<ShellSection>{ShellSection::tables, ShellSection::sales, ShellSection::online,
                                   ShellSection::customers, ShellSection::reports, ShellSection::finance}));
    clickKey(m_view.get(), QStringLiteral("nav-reports"));
    EXPECT_EQ(location(), QStringLiteral("/reports"));
}

TEST_F(AppNavigationTest, SigningOutFromTheNarrowLayoutClosesTheSheetFirst)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    resize(599);
    clickKey(m_view.get(), QStringLiteral("shell-profile"));
    ASSERT_TRUE(findVisible(m_view.get(), QStringLiteral("profileSheet")));
    // Compares the full text because the label may shorten what it paints in a narrow sheet.
    EXPECT_EQ(findVisible<ElidedLabel>(m_view.get(), QStringLiteral("profile-name"))->fullText(),
              QStringLiteral("Yönetici"));
    clickKey(m_view.get(), QStringLiteral("shell-lock"));
    EXPECT_FALSE(findVisible(m_view.get(), QStringLiteral("profileSheet")));
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(AppNavigationTest, AWaiterDeviceOffersTablesAndSettingsAndKeepsQuickSalesAway)
{
    // The mode is set before signing in, so the shell is already built for a waiter device. The
    // manager signs in here on purpose: the device mode limits the sections even for someone whose
    // role allows more.
    m_scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::waiter);
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    EXPECT_EQ(shell()->visibleSections(),
              (QList<ShellSection>{ShellSection::tables, ShellSection::settings}));
    for (const char* path : {"/sales", "/sales/k-1", "/tables/reservations"}) {
        m_router->go(QString::fromLatin1(path));
        EXPECT_EQ(location(), QStringLiteral("/tables")) << path;
    }
    // A table route is still allowed, and its query survives the redirects: guests=3 stays in the
    // location and is read back as the number 3.
    m_router->go(QStringLiteral("/tables/t-1?guests=3"));
    EXPECT_EQ(location(), QStringLiteral("/tables/t-1?guests=3"));
    EXPECT_EQ(m_router->currentMatch()->guests(), 3);
}

// Rows changed on another device reach the session at once: the redirects run again.
TEST_F(AppNavigationTest, APermissionRemovedElsewhereSendsTheMemberAwayAndDeactivationSignsOut)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    m_router->go(QStringLiteral("/settings/printers"));
    ASSERT_EQ(location(), QStringLiteral("/settings/printers"));
    StaffRepository& staff = m_scope.container().read(staffRepositoryProvider);
    const User manager = m_scope.user(QStringLiteral("Yönetici"));
    // Starts from every permission and removes one, so only the printers page is lost. The
    // settings page stays reachable, which is why the member lands there and not on the login.
    QList<Permission> kept = allPermissions();
    kept.removeAll(Permission::adminPrinters);
    ASSERT_TRUE(
        awaitTask(staff.saveRole(manager.roleId, QStringLiteral("Yönetici"), kept, QStringLiteral("manager")))
            .ok());
    // The redirect may arrive through the event loop after the awaited save has returned, hence
    // the wait.
    EXPECT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings"); }));

    UsersCompanion off;
    off.isActive = false;
    awaitTask(m_scope.container()
                  .read(writeContextProvider)
                  .recordUpsert(m_scope.database().users(), off, manager.id));
    EXPECT_TRUE(waitUntil([&] { return location() == QStringLiteral("/login"); }));
}

TEST_F(AppNavigationTest, ServicesStartOnceAndEventsBecomeNoticesWithTheirSounds)
{
    auto printQueue = std::make_shared<CountingService>();
    // Overridden before signing in, since the sign-in is what leads to the print queue being
    // started.
    m_scope.container().overrideWith(printQueueStarterProvider, printQueue);
    int prompts = 0;
    ShellEvents& events = m_scope.container().read(shellEventsProvider);
    // Replaces the opening cash dialog with a counter, so no dialog opens and blocks the test.
    m_scope.container().read(shellDialogsProvider).promptOpeningCash = [&](QWidget*) { ++prompts; };
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    EXPECT_TRUE(waitUntil([&] { return prompts == 1; }));
    EXPECT_EQ(printQueue->starts, 1);
    m_router->go(QStringLiteral("/reports"));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts, 1); // once per sign-in

    emit events.printFailed(QStringLiteral("Mutfak"));
    // The second failure takes the place of the first notice, so the current one names Bar, yet
    // each failure plays its own sound and two are recorded.
    emit events.printFailed(QStringLiteral("Bar"));
    QCoreApplication::processEvents();
    SnackBar* notice = SnackBar::current(m_view.get());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->objectName(), QStringLiteral("print-failed"));
    EXPECT_EQ(notice->message(), QStringLiteral("Yazdırılamadı: Bar"));
    EXPECT_EQ(m_audio->played, (QStringList{QStringLiteral("alert.wav"), QStringLiteral("alert.wav")}));
    clickKey(m_view.get(), QStringLiteral("snackBarAction"));
    EXPECT_EQ(location(), QStringLiteral("/settings/printers"));

    emit events.onlineOrderArrived(QStringLiteral("Yemeksepeti"), QStringLiteral("A-17"));
    // Fetched again because the new event replaces the earlier notice; the old pointer must not be
    // used any more.
    notice = SnackBar::current(m_view.get());
    EXPECT_EQ(notice->objectName(), QStringLiteral("online-order-new"));
    EXPECT_EQ(notice->message(), QStringLiteral("Yeni online sipariş: Yemeksepeti #A-17"));

    // Signing out and in again: the services keep running, the question comes once more.
    m_scope.session().clearSession();
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    EXPECT_TRUE(waitUntil([&] { return prompts == 2; }));
}

TEST_F(AppNavigationTest, TheMembersLanguageRebuildsTheScreensInIt)
{
    UsersCompanion english;
    english.locale = std::optional(QStringLiteral("en-GB"));
    const User cashier = m_scope.user(QStringLiteral("Ayşe Kasiyer"));
    awaitTask(m_scope.container()
                  .read(writeContextProvider)
                  .recordUpsert(m_scope.database().users(), english, cashier.id));
    // Changing the stored locale alone leaves the view in Turkish; the language follows the
    // signed-in member, so it switches at sign-in and returns to Turkish when the session is
    // cleared.
    EXPECT_EQ(m_view->language(), AppLanguage::tr);
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    EXPECT_EQ(m_view->language(), AppLanguage::en);
    // Widget keys are the same in each language, so the rebuilt navigation is still found by its
    // key.
    EXPECT_EQ(findVisible<QWidget>(m_view.get(), QStringLiteral("nav-customers")) != nullptr, true);
    m_scope.session().clearSession();
    EXPECT_EQ(m_view->language(), AppLanguage::tr);
}
