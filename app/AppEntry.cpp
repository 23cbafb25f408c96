// The application library's one exported function, called by the host program.
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "plugins/api/HostPlugins.h"
#include "shell/AppPaths.h"
#include "shell/InstanceLock.h"
#include "shell/StartupSequence.h"
#include "shell/root/AppRoot.h"
#include "shell/ui/AppTheme.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Holds off every request to close the window (the user's, or the host's on a stop signal)
// while the application starts, so no seeding or first write is cut short, and passes it on
// once the start-up has ended. After a failed start-up a close request ends the program as the
// failure does, with exit code 1.
class StartupCloseGuard final : public QObject
{
public:
    explicit StartupCloseGuard(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    void started()
    {
        m_window->removeEventFilter(this);
        if (m_closeRequested)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        deleteLater();
    }
    void failed() { m_failed = true; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Close)
            return false;
        event->ignore();
        if (m_failed)
            QCoreApplication::exit(1);
        m_closeRequested = true;
        return true;
    }

private:
    QWidget* m_window;
    bool m_closeRequested = false;
    bool m_failed = false;
};

// Without a display (offscreen, minimal) nobody could dismiss a message box.
bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The reason goes to the log (unless the start-up logged it in its own terms) and to stderr
// and, on a display, into a message box shown alone: the main window, still empty, is kept off
// the screen. The program then ends with exit code 1: at once, or when the box is dismissed.
void reportStartupFailure(const QString& reason, QWidget* root, bool logged)
{
    if (!logged)
        logError(QStringLiteral("Yakalanmamış hata"), reason);
    if (const auto logger = appLogger())
        logger->waitUntilWritten();
    std::fprintf(stderr, "brevano: start-up failed: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!root || !hasDisplay()) {
        // Queued: the host may not have entered its event loop yet, and exit() is lost before.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        return;
    }
    // The box ends the program itself; the main window, hidden, must not end it first.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (QWidget* window = root->window()) {
        // Also when the host shows it later: it stays off the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->hide();
    }
    auto* box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Brevano"),
                        QStringLiteral("Brevano başlatılamadı.\nBrevano could not start."), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("startupFailureBox"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A close request (the user's, or the host's on a stop signal) ends the program as the
    // failure does, with exit code 1.
    (new StartupCloseGuard(box))->failed();
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

// A sync pass still waiting when the program ends keeps the database object alive, and its
// worker thread would go on running queries while the process tears down its static data. The
// root's database (the one a reload opened, if any) is closed, and its worker joined, when the
// root goes. A plain function: lambdas with captures made inside a coroutine are not safe here.
void closeDatabaseWithRoot(AppRoot* root, std::shared_ptr<AppDatabase> database)
{
    auto current = std::make_shared<std::shared_ptr<AppDatabase>>(std::move(database));
    QObject::connect(root, &AppRoot::rebuilt, root, [current, root] { *current = root->database(); });
    QObject::connect(root, &QObject::destroyed, [current] {
        if (*current)
            (*current)->closeAndWait();
    });
}

// Drives the start-up on the host's event loop and hands its result to the root. A free
// coroutine: what it needs after a suspension lives in its frame, and the root is guarded.
QCoro::Task<void> startApplication(QCoro::Task<AppContext> sequence,
                                   AudioPlayback* audio,
                                   QPointer<AppRoot> root,
                                   QPointer<StartupCloseGuard> guard)
{
    // Its outcome is taken once the host runs its event loop, with the root in the window.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(&turn, &QTimer::timeout);
    try {
        AppContext context = co_await std::move(sequence);
        if (!root)
            co_return;
        context.audio = audio;
        closeDatabaseWithRoot(root.data(), context.database);
        root->showApplication(std::move(context));
        if (guard)
            guard->started();
    } catch (const InstanceLockError& refusal) {
        if (guard)
            guard->failed();
        reportStartupFailure(QString::fromUtf8(refusal.what()), root, true);
    } catch (...) {
        if (guard)
            guard->failed();
        reportStartupFailure(describeException(std::current_exception()), root, false);
    }
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget* brevanoAppStart(const AppStartArguments& start)
{
    if (start.interfaceVersion != appInterfaceVersion || !start.window || !start.plugins)
        return nullptr;

    StartupOptions options;
    options.appDataFolder = AppPaths::appDataFolder();
    options.window = start.plugins->windowManagement;
    options.secureStore = start.plugins->secureStore;
    // The start-up's first steps run now, up to the database, which the database worker opens
    // while this thread loads the fonts and builds the first screen.
    QCoro::Task<AppContext> sequence = runStartupSequence(std::move(options));

    AppTheme::ensureInterFont();
    // The root is returned at once, showing the progress screen; the start-up goes on on the
    // host's event loop and shows the application when it is done.
    auto* root = new AppRoot();
    auto* guard = new StartupCloseGuard(start.window);
    detachTask(startApplication(std::move(sequence), start.plugins->audioPlayback, root, guard));
    return root;
}
