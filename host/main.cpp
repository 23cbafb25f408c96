// The brevano program: opens the main window, registers the plug-ins, loads the application
// library from the "data" folder beside it, starts it and runs the event loop.
#include "AppLibrary.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "FontDatabaseWarmUp.h"
#include "HostPlatform.h"
#include "HostWindow.h"
#include "plugins/HostPluginSet.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

namespace {

// The database worker allocates and frees a few hundred kilobytes per transaction. With glibc's
// default trim threshold (128 KiB) the heap hands those pages back to the kernel after each one
// and faults them in again on the next, which costs more than the queries themselves. Keeping up
// to 32 MiB of free heap removes that churn; larger blocks still go straight to mmap. Process-wide,
// so the program sets it, before any thread starts.
void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

int fail(const QString& reason)
{
    std::fprintf(stderr, "brevano: %s\n", qUtf8Printable(reason));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    tuneAllocator();
    HostPlatform::prepareProcess();
    // Taken before QApplication, which removes the options it recognises.
    const QStringList arguments = commandLineArguments(argc, argv);

    if (const std::optional<QString> missing = DisplayCheck::missingDisplay())
        return fail(*missing);
    const DisplayCheck::MessageHandler previousHandler = DisplayCheck::endPlainlyOnPlatformFailure();
    QApplication application(argc, argv);
    DisplayCheck::restore(previousHandler);
    QApplication::setApplicationName(QStringLiteral("Brevano"));
    QApplication::setOrganizationName(QStringLiteral("Brevano"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    HostPlatform::quitOnTerminationRequest();
    // The fonts are listed while the application library loads.
    const FontDatabaseWarmUp fonts;

    const QString dataFolder = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    AppLibrary library(dataFolder);
    if (!library.load())
        return fail(library.error());

    int exitCode = 0;
    {
        HostWindow window;
        HostPluginSet plugins(&window);

        AppStartArguments start;
        start.interfaceVersion = appInterfaceVersion;
        start.window = &window;
        start.arguments = arguments;
        start.dataFolder = dataFolder;
        start.plugins = plugins.plugins();
        QWidget* root = library.entry()(start);
        if (!root)
            return fail(QStringLiteral("the application did not start"));
        window.attachContent(root);

        // Shown once the application's first state is laid out and drawn, so no empty
        // window flashes up.
        QTimer::singleShot(0, &window, [&window] {
            window.ensurePolished();
            window.show();
        });
        QApplication::setQuitOnLastWindowClosed(true);
        if (!HostPlatform::terminationRequested())
            exitCode = QApplication::exec();
    }
    HostPlatform::releaseProcess();
    return exitCode;
}
