/*
 * Takes the root view from an empty data folder through the setup wizard by tapping widgets found
 * by object name, then checks the preferences, the database and the running services. One path
 * sets up a main register with sample data; the other pairs a terminal with a second register that
 * lives in the same process. The fixture supplies the folder, preferences and tokens, and its
 * context is what AppRoot starts from. Language changes, seeding, pairing and sync finish later
 * than the tap that starts them, so the tests wait for a visible result before they go on.
 */
#include "shell/root/SetupWizardScreen.h"

#include "RootTestContext.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "data/AppDatabase.h"
#include "data/tables/ProductsTable.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceIdentityBootstrap.h"
#include "shell/NetworkServices.h"
#include "shell/root/AppRoot.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubRuntime.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// The program's first start on an empty folder, as start-up hands it to the root view.
class FreshInstallation : public ::testing::Test
{
protected:
    // Has to run before an AppRoot loads the sample staff, whose PINs come from this file. The
    // QFile goes out of scope at the end of SetUp, which flushes and closes it, so the content is
    // on disk when the test body begins.
    void SetUp() override
    {
        QFile pins(QDir(m_dir.path()).filePath(QStringLiteral("seed-pins.json")));
        ASSERT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    }

    // The root view gets the fixture's own m_prefs, which is why the tests can read the wizard's
    // stored choices back through that pointer. The hub endpoints are replaced before the context
    // is handed on, as the started hub takes them from there.
    AppContext context()
    {
        AppContext c = openedRootContext(m_prefs, m_tokens, m_dir.path());
        c.hubEndpoints = loopbackHubEndpoints();
        return c;
    }

    // Asks the root view for its database on every call instead of keeping a pointer, since the
    // terminal test counts after the root has reloaded.
    qint64 count(AppRoot& root, const QString& sql)
    {
        return awaitTask(root.database()->queryValue(sql)).toInteger();
    }

    // Declaration order matters: the preferences need the folder's path and the tokens need the
    // preferences. Destruction runs the other way, so the folder is removed last.
    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
    std::shared_ptr<TokenStore> m_tokens =
        FileTokenStore::load(FileTokenStore::filePathIn(m_dir.path()), *m_prefs);
};

} // namespace

TEST_F(FreshInstallation, AMainRegisterWithDemoDataGoesFromTheWizardToTheLoginOfItsSampleStaff)
{
    // Turkish at first, so that the step title changes visibly from "Dil" to "Language" when
    // English is tapped.
    UiTestWindow window(AppLanguage::tr);
    auto* root = new AppRoot(context(), &window);
    root->resize(window.size());
    root->show();
    ASSERT_TRUE(findVisible(root, QStringLiteral("setupWizardScreen")));
    EXPECT_EQ(visibleText(root, QStringLiteral("setup-step-0")), QStringLiteral("Dil"));

    // English, tapped: the whole interface follows at once.
    clickKey(root, QStringLiteral("setup-language-en"));
    ASSERT_TRUE(waitUntil(
        [&] { return visibleText(root, QStringLiteral("setup-step-0")) == QStringLiteral("Language"); }));
    clickKey(root, QStringLiteral("setup-next"));
    EXPECT_FALSE(findVisible(root, QStringLiteral("setup-next"))->isEnabled()); // no role yet
    // The third step's title follows the role while the second step is still showing: a waiter
    // device would connect to a hub, a main register chooses its starting data. Tapping the second
    // role also shows that a choice can be replaced.
    clickKey(root, QStringLiteral("setup-role-WAITER"));
    EXPECT_EQ(visibleText(root, QStringLiteral("setup-step-2")), QStringLiteral("Connect to Hub"));
    clickKey(root, QStringLiteral("setup-role-HUB"));
    EXPECT_EQ(visibleText(root, QStringLiteral("setup-step-2")), QStringLiteral("Starting data"));
    clickKey(root, QStringLiteral("setup-next"));
    EXPECT_FALSE(findVisible(root, QStringLiteral("setup-next"))->isEnabled()); // "Start" waits for a choice
    clickKey(root, QStringLiteral("setup-demo-yes"));
    clickKey(root, QStringLiteral("setup-next"));

    ASSERT_TRUE(waitUntil([&] { return findVisible(root, QStringLiteral("staffLoginScreen")) != nullptr; }));
    // Four buttons stand for the manager, the cashier and the two waiters. The screen can be
    // visible before its staff list has arrived, hence a second wait.
    EXPECT_TRUE(waitUntil([&] {
        return root->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^staff-"))).size() ==
               4;
    }));
    EXPECT_EQ(count(*root, QStringLiteral("SELECT COUNT(*) FROM products")), 22);
    EXPECT_EQ(m_prefs->boolValue(QStringLiteral("device.setupCompleted")), true);
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("device.mode")), QStringLiteral("HUB"));
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("device.language")), QStringLiteral("en"));
    // The login keeps the main register's hub running.
    HubRuntime& hub = root->container()->read(hubRuntimeProvider);
    EXPECT_TRUE(waitUntil([&] { return hub.state().running; }));
    // Deleted by hand while the window, its parent, still exists; a deleted child leaves its
    // parent's list, so the window does not delete it again. The fixture's folder also outlives it
    // this way.
    delete root;
}

TEST_F(FreshInstallation, ATerminalPairsWithTheMainRegisterAndReloadsWithItsData)
{
    // The branch's main register, started here on 127.0.0.1 as its login page starts it, with a
    // product of its own.
    SeededScope mainRegister;
    HubRuntime& hub = mainRegister.container().read(hubRuntimeProvider);
    mainRegister.container().read(networkServicesProvider).start();
    // The port, the server and the pairing code used below belong to a running hub, so the test
    // stops here if it does not come up.
    ASSERT_TRUE(waitUntil([&] { return hub.state().running; }));
    ValueMap product{{QStringLiteral("category_id"), QStringLiteral("cat-1")},
                     {QStringLiteral("name"), QStringLiteral("Lahmacun")},
                     {QStringLiteral("base_price"), 9000}};
    SyncWriteContext& hubWrites = mainRegister.container().read(writeContextProvider);
    // The map carries no id, so the write returns the one it assigned. Finding that same id in the
    // terminal's database later shows that the row was synced and not created there.
    const QString productId = awaitTask(hubWrites.recordUpsert(mainRegister.database().products(), product));
    const QString managerId = mainRegister.user(QStringLiteral("Yönetici")).id;

    UiTestWindow window(AppLanguage::en);
    auto* root = new AppRoot(context(), &window);
    root->resize(window.size());
    root->show();
    clickKey(root, QStringLiteral("setup-language-en"));
    ASSERT_TRUE(waitUntil(
        [&] { return visibleText(root, QStringLiteral("setup-step-0")) == QStringLiteral("Language"); }));
    clickKey(root, QStringLiteral("setup-next"));
    clickKey(root, QStringLiteral("setup-role-TERMINAL"));
    clickKey(root, QStringLiteral("setup-next"));
    // The pairing form is the step's body.
    ASSERT_TRUE(waitUntil([&] { return findVisible(root, QStringLiteral("pair-host")) != nullptr; }));
    auto* host = findVisible<QLineEdit>(root, QStringLiteral("pair-host"));
    auto* code = findVisible<QLineEdit>(root, QStringLiteral("pair-code"));
    ASSERT_TRUE(host && code);
    // The port is read from the running hub's state and not fixed in the test. It is dereferenced,
    // which relies on the wait for running above.
    host->setText(QStringLiteral("127.0.0.1:%1").arg(*hub.state().port));
    // Typed key by key, unlike the host: QLineEdit emits textEdited for typing but not for
    // setText.
    QTest::keyClicks(code, hub.server()->currentPairingCode());
    clickKey(root, QStringLiteral("pair-connect"));

    // After the pairing the login shows the main register's staff, synced into this device.
    ASSERT_TRUE(waitUntil([&] { return findVisible(root, QStringLiteral("staffLoginScreen")) != nullptr; }))
        << visibleText(root, QStringLiteral("pair-error")).toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return findVisible(root, QStringLiteral("staff-") + managerId) != nullptr; }));
    // The login can appear before the product has arrived, so the count is repeated until the row
    // is there. Both id and name must match.
    EXPECT_TRUE(waitUntil([&] {
        return count(*root, QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1' AND name = "
                                           "'Lahmacun'")
                                .arg(productId)) == 1;
    }));
    // Pairing puts the terminal into the main register's branch; the fixture set no branch id to
    // match it.
    EXPECT_EQ(root->identity().branchId, mainRegister.container().read(deviceIdentityProvider).branchId);
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("device.mode")), QStringLiteral("TERMINAL"));
    EXPECT_EQ(m_prefs->boolValue(QStringLiteral("device.setupCompleted")), true);
    EXPECT_EQ(m_prefs->intValue(QStringLiteral("hub.port")), *hub.state().port);
    // The terminal's network services run its sync engine and no hub of its own.
    EXPECT_FALSE(root->container()->read(hubRuntimeProvider).isActive());
    EXPECT_TRUE(root->container()->read(networkRuntimeProvider).syncEngine());
    // The terminal goes first, while the register it is connected to is still alive; mainRegister
    // is destroyed at the end of the test.
    delete root;
}
