// Time from process start to the root view shown, on a new and on an existing database, and
// the time of one PIN check. The child run acts as the host program and reports when the root
// view has painted; the parent measures from starting that process.
//   build/bench/shell/startup_bench
#include "backoffice/PinHasher.h"
#include "plugins/HostPluginSet.h"
#include "plugins/api/HostPlugins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class PaintWatcher final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::printf("shown\n");
            std::fflush(stdout);
            QApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Watches the root for the app view, which it adds once the start-up has finished.
class StartWatcher final : public QObject
{
public:
    explicit StartWatcher(QObject* paintWatcher)
        : m_paintWatcher(paintWatcher)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polished before its first paint, and by then fully built (and named).
        if (event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->objectName() == QLatin1String("appView"))
                child->installEventFilter(m_paintWatcher);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* m_paintWatcher;
};

int runAsHost(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano"));
    QApplication::setOrganizationName(QStringLiteral("Brevano"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QLibrary library(QStringLiteral(BREVANO_DATA_DIR "/app.so"));
    auto entry = reinterpret_cast<AppStartFunction>(library.resolve(appStartSymbol));
    if (!entry)
        return 2;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    HostPluginSet plugins(&window);
    AppStartArguments start;
    start.window = &window;
    start.dataFolder = QStringLiteral(BREVANO_DATA_DIR);
    start.plugins = plugins.plugins();
    QWidget* root = entry(start);
    if (!root)
        return 3;
    layout->addWidget(root);
    PaintWatcher watcher;
    // The root shows its progress screen until the start-up is done and the app view exists;
    // the app view covers the root and paints opaquely: its first paint is the first frame.
    StartWatcher started(&watcher);
    root->installEventFilter(&started);
    window.show();
    return QApplication::exec();
}

double startOnce(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    QProcess child;
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--host")});
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains("shown"))
            break;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(30000);
    return child.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--host") == 0)
        return runAsHost(argc, argv);
    QCoreApplication application(argc, argv);

    constexpr int runs = 5;
    double newTotal = 0;
    double existingTotal = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        const QString appData = home.filePath(QStringLiteral("data/Brevano/Brevano"));
        QDir().mkpath(appData);
        QFile pins(appData + QStringLiteral("/seed-pins.json"));
        pins.open(QIODevice::WriteOnly);
        pins.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
        pins.close();
        newTotal += startOnce(home.path());
        existingTotal += startOnce(home.path());
    }
    std::printf("process start to root view shown, new database (base seed):  %.1f ms (mean of %d)\n",
                newTotal / runs, runs);
    std::printf("process start to root view shown, existing database:         %.1f ms (mean of %d)\n",
                existingTotal / runs, runs);

    const QString stored = hashPin(PinHasher(), QStringLiteral("5860"));
    QElapsedTimer timer;
    timer.start();
    constexpr int checks = 20;
    bool ok = true;
    for (int i = 0; i < checks; ++i)
        ok = verifyPin(QStringLiteral("5860"), stored) && ok;
    std::printf("one verifyPin (20000 iterations):                           %.2f ms%s\n",
                timer.nsecsElapsed() / 1e6 / checks, ok ? "" : " (FAILED)");
    return 0;
}
