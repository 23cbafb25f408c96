// The application library's one exported function, called by the host program.
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "plugins/api/HostPlugins.h"
#include "shell/AppPaths.h"
#include "shell/StartupSequence.h"
#include "shell/root/AppRoot.h"
#include "shell/ui/AppTheme.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// Runs the start-up to its end before the entry returns: the host starts its event loop only
// afterwards, so this loop is the only one running and re-enters nothing. A termination request
// meanwhile (it quits every loop) lets the start-up finish, so no seeding is cut short, and is
// repeated once the host's loop runs.
std::optional<AppContext> runStartup(const StartupOptions& options, QString& failure)
{
    QEventLoop loop;
    bool done = false;
    std::optional<AppContext> context;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            context = co_await runStartupSequence(options);
        } catch (...) {
            failure = describeException(std::current_exception());
        }
        done = true;
        loop.quit();
    }();
    if (!done) {
        loop.exec();
        if (!done) {
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
    return context;
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget* brevanoAppStart(const AppStartArguments& start)
{
    if (start.interfaceVersion != appInterfaceVersion || !start.window || !start.plugins)
        return nullptr;

    AppTheme::ensureInterFont();
    StartupOptions options;
    options.appDataFolder = AppPaths::appDataFolder();
    options.window = start.plugins->windowManagement;
    options.secureStore = start.plugins->secureStore;

    QString failure;
    std::optional<AppContext> context = runStartup(options, failure);
    if (!context) {
        logError(QStringLiteral("Yakalanmamış hata"), failure);
        if (const auto logger = appLogger())
            logger->waitUntilWritten();
        std::fprintf(stderr, "brevano: start-up failed: %s\n", failure.toLocal8Bit().constData());
        return nullptr;
    }
    return new AppRoot(std::move(*context));
}
