#pragma once

#include "plugins/api/SqliteNativeLibrary.h"

// Initialises the process's SQLite library once, before any connection is opened.
class SqliteLibrary final : public SqliteNativeLibrary
{
public:
    SqliteLibrary();

    QString version() const override;
    bool threadSafe() const override;
};
