#include "shell/StartupSequence.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/config/SecureTokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "plugins/api/WindowManagement.h"
#include "shell/AppPaths.h"
#include "shell/DeviceIdentityBootstrap.h"

#include <QCoreApplication>
#include <QDir>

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

} // namespace

QString startLogMessage()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0.0");
    return QStringLiteral("Brevano %1 başlatıldı (%2)").arg(version, platformName());
}

void prepareMainWindow(WindowManagement& window)
{
    if (window.isFullScreen() || window.isMaximized() || window.isMinimized())
        window.restore();
    window.setSize(QSize(1366, 820));
    window.center();
    window.setMinimumSize(QSize(1024, 680));
    window.setTitle(QStringLiteral("Brevano"));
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

QCoro::Task<std::shared_ptr<AppDatabase>> openDb(QString appDataFolder)
{
    if (!QDir().mkpath(appDataFolder))
        throw std::runtime_error("Uygulama klasörü oluşturulamadı: " + appDataFolder.toStdString());
    co_return std::make_shared<AppDatabase>(AppPaths::databaseFile(appDataFolder));
}

QCoro::Task<AppContext> runStartupSequence(StartupOptions options)
{
    createAppLogger(options.appDataFolder);
    installErrorHooks();
    logInfo(startLogMessage());

    if (options.window)
        prepareMainWindow(*options.window);

    if (!QDir().mkpath(options.appDataFolder))
        throw std::runtime_error("Uygulama klasörü oluşturulamadı: " + options.appDataFolder.toStdString());
    auto prefs = std::make_shared<Preferences>(Preferences::filePathIn(options.appDataFolder));
    if (options.window && prefs->boolValue(QStringLiteral("device.kiosk")).value_or(false))
        applyKioskMode(*options.window, true);

    const QString tokenFile = FileTokenStore::filePathIn(options.appDataFolder);
    std::shared_ptr<TokenStore> tokens =
        co_await loadSecureTokenStore(options.secureStore, *prefs, tokenFile);
    if (!tokens) {
        logWarning(QStringLiteral(
            "İşletim sisteminin güvenli deposu kullanılamıyor; anahtarlar korumalı dosyada tutulacak"));
        tokens = FileTokenStore::load(tokenFile, *prefs);
    }

    AppContext context;
    context.prefs = prefs;
    context.tokenStore = tokens;
    const QString folder = options.appDataFolder;
    context.openDb = [folder]() { return openDb(folder); };
    context.bootstrapIdentity = [prefs, tokens, folder](AppDatabase& database) {
        return bootstrapDeviceIdentity(database, *prefs, *tokens, folder);
    };
    context.database = co_await context.openDb();
    context.identity = co_await context.bootstrapIdentity(*context.database);
    co_return context;
}
