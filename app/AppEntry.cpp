// The application library's one exported function, called by the host program.
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "plugins/api/HostPlugins.h"
#include "shell/AppPaths.h"
#include "shell/StartupSequence.h"
#include "shell/root/AppRoot.h"
#include "shell/ui/AppTheme.h"

#include <QEventLoop>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

struct StartupOutcome
{
    std::optional<AppContext> context;
    QString failure;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// Keeps its state in its parameters, which live in the coroutine frame.
QCoro::Task<void> driveStartup(StartupOptions options, StartupOutcome* outcome)
{
    try {
        outcome->context = co_await runStartupSequence(options);
    } catch (...) {
        outcome->failure = describeException(std::current_exception());
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

// Runs the start-up to its end before the entry returns: the host starts its event loop only
// afterwards, so this loop is the only one running and re-enters nothing. A stop request
// meanwhile lets the start-up finish, so no seeding is cut short; the host then ends the program.
StartupOutcome runStartup(const StartupOptions& options)
{
    StartupOutcome outcome;
    QEventLoop loop;
    outcome.loop = &loop;
    QCoro::Task<void> driver = driveStartup(options, &outcome);
    while (!outcome.done)
        loop.exec();
    outcome.loop = nullptr;
    return outcome;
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

    StartupOutcome outcome = runStartup(options);
    std::optional<AppContext>& context = outcome.context;
    const QString& failure = outcome.failure;
    if (!context) {
        logError(QStringLiteral("Yakalanmamış hata"), failure);
        if (const auto logger = appLogger())
            logger->waitUntilWritten();
        std::fprintf(stderr, "brevano: start-up failed: %s\n", failure.toLocal8Bit().constData());
        return nullptr;
    }
    context->audio = start.plugins->audioPlayback;
    return new AppRoot(std::move(*context));
}
