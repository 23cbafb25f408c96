#pragma once

// What the open step runs: check the file before SQLite opens it, create a new file's schema,
// upgrade an older one, and prepare the connection on every open.
#include "data/DataFwd.h"

#include <functional>

class QString;

struct MigrationStrategy
{
    // Given the file's path before it is opened; throws to refuse the file untouched.
    std::function<void(const QString& filePath)> checkFile;
    std::function<void(Connection&)> onCreate;
    std::function<void(Connection&, int from, int to)> onUpgrade;
    std::function<void(Connection&)> prepareConnection;
};
