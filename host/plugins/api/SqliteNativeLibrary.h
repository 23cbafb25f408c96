#pragma once

#include <QString>

// The SQLite library of the process, initialised by the host before the application starts.
class SqliteNativeLibrary
{
public:
    virtual ~SqliteNativeLibrary() = default;
    virtual QString version() const = 0;
    virtual bool threadSafe() const = 0;
};
