#pragma once

// What the screen benchmarks share, so that each one's own lines are what it measures:
// - ScreenBenchProcess: the process as the program sets it up before its first screen: the host's
//   heap tuning, the offscreen platform, the Inter font, the light theme and no animations;
// - ScreenBenchBranch: a branch's database in a temporary folder (seeded as the first start seeds
//   it, or left empty for the benchmark's own rows), the providers over it, the seeded manager
//   signed in on request, and the window the screens open in.
//
//   ScreenBenchProcess process(argc, argv);
//   ScreenBenchBranch branch({.seed = BranchSeed::all});
//   const User manager = branch.signInManager();
//   QWidget& window = branch.showWindow({1280, 800});
#include "EventWaits.h"
#include "ProcessHeap.h"
#include "backoffice/LoginResult.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/DeviceIdentity.h"
#include "core/config/Preferences.h"
#include "core/enums/AppLanguage.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/UsersTable.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/setup/DatabaseSeeder.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <variant>

class ScreenBenchProcess
{
public:
    ScreenBenchProcess(int& argc, char** argv)
        : m_prepared(prepareOffscreenProcess())
        , m_application(argc, argv)
    {
        AppTheme::ensureInterFont();
        AppTheme::light().apply();
        setAnimationsEnabled(false);
    }

private:
    // Before the application exists: the heap tuned as the host tunes it, and no display.
    static bool prepareOffscreenProcess()
    {
        tuneProcessHeapAsTheHostDoes();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool m_prepared;
    QApplication m_application;
};

enum class BranchSeed
{
    none, // an empty database: the benchmark writes every row itself
    base, // what every branch needs before anyone can sign in
    all,  // the same and the sample restaurant
};

struct ScreenBenchSetup
{
    BranchSeed seed = BranchSeed::none;
    // The device and branch the database belongs to: fresh ids unless the benchmark's own rows
    // name them.
    DeviceIdentity identity{newId(), newId()};
};

// The texts and dialogs of the window the screens open in.
enum class BenchWindow
{
    page,             // a plain page of the application's default language
    englishDialogHost // English texts, and dialogs open over it as over the application's view
};

class ScreenBenchBranch
{
public:
    // The PIN the seeder gives the manager.
    static constexpr const char* managerPin = "5860";

    explicit ScreenBenchBranch(ScreenBenchSetup setup = {})
        : identity(std::move(setup.identity))
        , prefs(std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path())))
        , database(std::make_shared<AppDatabase>(m_dir.path()))
    {
        if (setup.seed != BranchSeed::none) {
            prefs->setBool(QStringLiteral("device.setupCompleted"), true);
            SyncWriteContext writer(*database, identity, OutboxTarget::cloud);
            DatabaseSeeder seeder(*database, writer, identity.deviceId, identity.branchId,
                                  SeedPins(QString::fromLatin1(managerPin), QStringLiteral("9517"),
                                           QStringLiteral("7485"), QStringLiteral("4629")),
                                  PinHasher(1000));
            awaitTask(setup.seed == BranchSeed::all ? seeder.seedAllData() : seeder.seedBaseData());
        }
        container.overrideWith(sharedPreferencesProvider, prefs);
        container.overrideWith(appDatabaseProvider, database);
        container.overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(identity));
    }

    ScreenBenchBranch(const ScreenBenchBranch&) = delete;
    ScreenBenchBranch& operator=(const ScreenBenchBranch&) = delete;

    // Signs the seeded manager in with its PIN, as the login page does.
    User signInManager()
    {
        StaffSessionNotifier& session = container.read(staffSessionProvider);
        const User manager = *awaitTask(database->selectOne(
            database->users(), QStringLiteral("WHERE name = ?"), {QStringLiteral("Yönetici")}));
        const LoginResult in = awaitTask(session.attemptPinLogin(manager, QString::fromLatin1(managerPin)));
        if (!std::holds_alternative<LoginOk>(in))
            throw std::runtime_error("the manager could not sign in");
        awaitTask(session.signIn(std::get<LoginOk>(in).session));
        return manager;
    }

    // The window the screens open in, shown at `size` and settled.
    QWidget& showWindow(QSize size, BenchWindow kind = BenchWindow::page)
    {
        m_window = std::make_unique<QWidget>();
        if (kind == BenchWindow::englishDialogHost) {
            m_window->setProperty(AppLocalizations::contextProperty, enumCode(AppLanguage::en));
            qApp->setProperty(AppLocalizations::contextProperty, enumCode(AppLanguage::en));
            m_window->setProperty(ModalOverlay::hostProperty, true);
        }
        m_window->resize(size);
        m_window->show();
        settle();
        return *m_window;
    }

    // Torn down in the reverse of this order: the window and its screens, the services they use,
    // the database (closed, its worker waited for), the folder.
private:
    QTemporaryDir m_dir;

public:
    const DeviceIdentity identity;
    const std::shared_ptr<Preferences> prefs;
    const std::shared_ptr<AppDatabase> database;
    ProviderContainer container;

private:
    std::unique_ptr<QWidget> m_window;
};
