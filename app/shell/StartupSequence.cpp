#include "shell/StartupSequence.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/config/SecureTokenStore.h"
#include "core/files/PrivateFiles.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "plugins/api/SecureCredentialStore.h"
#include "plugins/api/WindowManagement.h"
#include "shell/AppPaths.h"
#include "shell/BackupService.h"
#include "shell/DeviceIdentityBootstrap.h"
#include "shell/InstanceLock.h"
#include "shell/setup/SeedPins.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

const QString secureStoreWarning =
    QStringLiteral("İşletim sisteminin güvenli deposu kullanılamıyor; anahtarlar korumalı dosyada tutulacak");

} // namespace

void protectDataFolder(const QString& appDataFolder)
{
    const QStringList secrets = {FileTokenStore::filePathIn(appDataFolder),
                                 SeedPins::filePath(appDataFolder)};
    for (const QString& secret : secrets) {
        if (PrivateFiles::restrictToOwner(secret))
            logWarning(QStringLiteral("Başka kullanıcılar okuyabiliyordu; yalnız sahibine açıldı: ") +
                       QDir::toNativeSeparators(secret));
    }
    // Earlier versions made the database, the logs and the preferences readable by everyone.
    int opened = 0;
    QDirIterator entries(appDataFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (PrivateFiles::restrictToOwner(entries.next()))
            ++opened;
    }
    if (opened > 0)
        logInfo(QStringLiteral("Veri klasöründe %1 dosya yalnız sahibine açıldı").arg(opened));
}

QString startLogMessage()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0.0");
    return QStringLiteral("Brevano %1 başlatıldı (%2)").arg(version, platformName());
}

void placeMainWindow(WindowManagement& window)
{
    if (window.isFullScreen() || window.isMaximized() || window.isMinimized())
        window.restore();
    window.setSize(QSize(1366, 820));
    window.center();
    window.setMinimumSize(QSize(1024, 680));
    window.setTitle(QStringLiteral("Brevano"));
}

void prepareMainWindow(WindowManagement& window)
{
    placeMainWindow(window);
    window.show();
    window.focus();
}

void applyKioskMode(WindowManagement& window, bool enabled)
{
    try {
        window.setFullScreen(enabled);
        window.setPreventClose(enabled);
        window.setSkipTaskbar(false);
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("Kiosk modu uygulanamadı"), QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::shared_ptr<AppDatabase>> openDb(QString appDataFolder, std::shared_ptr<Preferences> prefs)
{
    PrivateFiles::makePrivateFolder(appDataFolder);
    const QString databaseFile = AppPaths::databaseFile(appDataFolder);
    if (BackupService::applyPendingRestore(AppPaths::backupsFolder(appDataFolder), databaseFile, *prefs,
                                           QDateTime::currentDateTime()))
        logInfo(QStringLiteral("Yedek geri yüklendi"));
    co_return std::make_shared<AppDatabase>(databaseFile);
}

namespace {

void noDatabaseWork(Connection&) {}

// The identity's bootstrap; the first call takes the seed PINs' early hashing, if any.
std::function<QCoro::Task<DeviceIdentity>(AppDatabase&)> identityBootstrap(
    std::shared_ptr<Preferences> prefs,
    std::shared_ptr<TokenStore> tokens,
    QString folder,
    std::optional<EarlySeedPinHashing> earlyHashing)
{
    auto early = std::make_shared<std::optional<EarlySeedPinHashing>>(std::move(earlyHashing));
    return [prefs, tokens, folder, early](AppDatabase& database) {
        return bootstrapDeviceIdentity(database, *prefs, *tokens, folder,
                                       std::exchange(*early, std::nullopt));
    };
}

// A plain function, so that no lambda is made inside the sequence's coroutine.
QCoro::Task<void> openDatabaseFileOnWorker(AppDatabase& database) { return database.run(&noDatabaseWork); }

} // namespace

QCoro::Task<AppContext> runStartupSequence(StartupOptions options)
{
    // Owner-only from the first file on, whatever the umask of the session.
    PrivateFiles::restrictNewFiles();
    PrivateFiles::makePrivateFolder(options.appDataFolder);

    AppContext context;
    // Before anything reads or writes the folder's files, the log included: a second copy stops
    // here, and the one line it leaves in the log is its refusal, told as its own.
    try {
        context.instanceLock = InstanceLock::acquire(options.appDataFolder);
    } catch (const InstanceLockError& refusal) {
        createAppLogger(options.appDataFolder);
        logWarning(QStringLiteral("İkinci kopya başlatılmadı (süreç %1): Brevano bu veri klasörüyle zaten "
                                  "çalışıyor")
                       .arg(QCoreApplication::applicationPid()),
                   QString::fromUtf8(refusal.what()));
        throw;
    } catch (...) {
        createAppLogger(options.appDataFolder);
        throw;
    }
    createAppLogger(options.appDataFolder);
    installErrorHooks();
    logInfo(startLogMessage());
    protectDataFolder(options.appDataFolder);

    const QString prefsFile = Preferences::filePathIn(options.appDataFolder);
    const QString setAside = Preferences::setAsideIfDamaged(prefsFile);
    if (!setAside.isEmpty())
        logWarning(QStringLiteral("Tercih dosyası okunamadı; kenara alındı, yenisiyle başlanıyor"),
                   QDir::toNativeSeparators(setAside));
    auto prefs = std::make_shared<Preferences>(prefsFile);
    context.prefs = prefs;
    context.window = options.window;
    const QString folder = options.appDataFolder;
    context.openDb = [folder, prefs]() { return openDb(folder, prefs); };
    QCoro::Task<std::shared_ptr<AppDatabase>> opening = context.openDb();
    context.database = co_await std::move(opening);
    // A new file is seeded once the identity finds it empty; the seed PINs are hashed meanwhile.
    std::optional<EarlySeedPinHashing> earlyHashing =
        hashSeedPinsForNewFile(*context.database, *prefs, folder);
    // The database worker opens and checks the file at its first job: this one, so that it does
    // so while the window is prepared and the token store is read.
    QCoro::Task<void> fileOpening = openDatabaseFileOnWorker(*context.database);
    // Placed before the host first shows it, so its first picture is drawn once, at its size.
    if (options.window)
        placeMainWindow(*options.window);

    // The window shown once the host runs its event loop, with the application's root in it.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(&turn, &QTimer::timeout);
    if (options.window)
        prepareMainWindow(*options.window);
    if (options.window && prefs->boolValue(QStringLiteral("device.kiosk")).value_or(false))
        applyKioskMode(*options.window, true);

    const QString tokenFile = FileTokenStore::filePathIn(options.appDataFolder);
    std::shared_ptr<TokenStore> tokens;
    const std::optional<QString> unusable = options.secureStore
                                                ? options.secureStore->unavailableReason()
                                                : std::optional<QString>(QStringLiteral("no secure store"));
    if (!unusable)
        tokens = co_await loadSecureTokenStore(options.secureStore, *prefs, tokenFile);
    if (!tokens) {
        logWarning(secureStoreWarning, unusable);
        tokens = FileTokenStore::load(tokenFile, *prefs);
    }

    context.tokenStore = tokens;
    context.bootstrapIdentity = identityBootstrap(prefs, tokens, folder, std::move(earlyHashing));
    co_await std::move(fileOpening);
    context.identity = co_await context.bootstrapIdentity(*context.database);
    co_return context;
}
