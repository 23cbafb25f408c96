/*
 * Loads the application's shared library and finds the function that starts it. entry() stays null
 * until load() has returned true; each step that fails stores its own reason and ends the attempt.
 */
#include "AppLibrary.h"

#include <QDir>
#include <QFileInfo>

AppLibrary::AppLibrary(const QString& dataFolder)
    : m_library(QDir(dataFolder).filePath(QStringLiteral("app.so")))
{
    // Widgets of the application outlive any point where unloading would be safe.
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
}

bool AppLibrary::load()
{
    if (!QFileInfo::exists(m_library.fileName())) {
        m_error = QStringLiteral("the application library %1 is missing").arg(m_library.fileName());
        return false;
    }
    if (!m_library.load()) {
        m_error = QStringLiteral("cannot load the application library: %1").arg(m_library.errorString());
        return false;
    }
    // resolve() returns an untyped address, so the cast holds only while the library exports this
    // symbol with exactly the AppStartFunction signature.
    m_entry = reinterpret_cast<AppStartFunction>(m_library.resolve(appStartSymbol));
    if (!m_entry) {
        m_error = QStringLiteral("the application library %1 has no entry function %2")
                      .arg(m_library.fileName(), QLatin1String(appStartSymbol));
        return false;
    }
    return true;
}
