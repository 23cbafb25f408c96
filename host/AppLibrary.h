#pragma once

#include "plugins/api/HostPlugins.h"

#include <QLibrary>
#include <QString>

// The application library "app.so" in the folder "data" beside the program.
class AppLibrary
{
public:
    explicit AppLibrary(const QString& dataFolder);

    // Loads the library and finds its entry function; on failure `error()` says why.
    bool load();
    AppStartFunction entry() const { return m_entry; }
    QString path() const { return m_library.fileName(); }
    QString error() const { return m_error; }

private:
    QLibrary m_library;
    AppStartFunction m_entry = nullptr;
    QString m_error;
};
