// Process start to the login page painted with its staff tiles, against a bare Qt program that
// shows one empty window, both started as processes in the same run; and the first start on a
// new database (seeding included). The child runs act as the host program and report when the
// picture they wait for has been painted; the parent measures from starting the process.
//   build/bench/shell/startup_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/ProcessHeap.h"
#include "FontDatabaseWarmUp.h"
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
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reports the first paint of a widget whose key starts with `prefix`, then ends the run.
class PaintWatcher final : public QObject
{
public:
    explicit PaintWatcher(QString prefix)
        : m_prefix(std::move(prefix))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName().startsWith(m_prefix)) {
            std::printf("shown\n");
            std::fflush(stdout);
            QApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_prefix;
};

int runAsHost(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevano"));
    QApplication::setOrganizationName(QStringLiteral("Brevano"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    const FontDatabaseWarmUp fonts;                 // as the host program does
    PaintWatcher watcher(QStringLiteral("staff-")); // a staff tile of the login page
    application.installEventFilter(&watcher);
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
    // As the host program does: shown once the application's first state is laid out.
    QTimer::singleShot(0, &window, [&window] {
        window.ensurePolished();
        window.show();
    });
    return QApplication::exec();
}

// The bare program, after loading the program's library and every library it needs (what any
// start of the program pays before its own code runs): the floor below the login.
// A plain window of the login's size, shown until its first paint is reported.
int showBareWindow()
{
    PaintWatcher watcher(QStringLiteral("bare"));
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    window.resize(1366, 820);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}

int runBareWithLibraries(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLibrary library(QStringLiteral(BREVANO_DATA_DIR "/app.so"));
    if (!library.resolve(appStartSymbol))
        return 2;
    return showBareWindow();
}

int runBare(int argc, char** argv)
{
    QApplication application(argc, argv);
    return showBareWindow();
}

double startOnce(const QString& home, const QString& mode)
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
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains("shown"))
            break;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(30000);
    return child.exitCode() == 0 ? ms : -1;
}

// A home with the installer's seed PINs and a device whose setup is done, so the program opens
// on the login.
void prepareHome(const QString& home)
{
    const QString appData = home + QStringLiteral("/data/Brevano/Brevano");
    QDir().mkpath(appData);
    QFile pins(appData + QStringLiteral("/seed-pins.json"));
    pins.open(QIODevice::WriteOnly);
    pins.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
    QFile prefs(appData + QStringLiteral("/preferences.ini"));
    prefs.open(QIODevice::WriteOnly);
    prefs.write("[General]\ndevice.setupCompleted=true\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--host") == 0)
        return runAsHost(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--bare-with-libraries") == 0)
        return runBareWithLibraries(argc, argv);
    QCoreApplication application(argc, argv);

    constexpr int runs = 7;
    std::vector<double> bare;
    std::vector<double> firstStart;
    std::vector<double> login;
    std::vector<double> withLibraries;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        prepareHome(home.path());
        bare.push_back(startOnce(home.path(), QStringLiteral("--bare")));
        withLibraries.push_back(startOnce(home.path(), QStringLiteral("--bare-with-libraries")));
        firstStart.push_back(startOnce(home.path(), QStringLiteral("--host")));
        login.push_back(startOnce(home.path(), QStringLiteral("--host")));
    }
    const double bareMs = median(bare);
    const double loginMs = median(login);
    std::printf("process start to painted, median of %d runs each, side by side:\n", runs);
    std::printf("  bare Qt program, one empty window              %7.1f ms\n", bareMs);
    std::printf("  login page with its staff tiles                %7.1f ms  (%.2fx)\n", loginMs,
                loginMs / bareMs);
    std::printf("  first start, new database seeded, to the login %7.1f ms  (%.2fx)\n", median(firstStart),
                median(firstStart) / bareMs);
    const double librariesMs = median(withLibraries);
    std::printf(
        "  bare window after loading the program's libraries %7.1f ms  (%.2fx; the login is %.2fx of it)\n",
        librariesMs, librariesMs / bareMs, loginMs / librariesMs);
    reportResult(benchGoals::startupLogin, loginMs, bareMs, "ms");
    constexpr BenchGoal libraryFloor{"startup_bench",
                                     "bare window after loading the program's libraries vs bare",
                                     BenchGoal::none, 0, false};
    reportResult(libraryFloor, librariesMs, bareMs, "ms");
    reportResult(benchGoals::startupFirst, median(firstStart), bareMs, "ms");
    return 0;
}
