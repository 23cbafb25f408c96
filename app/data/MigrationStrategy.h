#pragma once

// What the open step runs: create a new file's schema, upgrade an older one, and prepare the
// connection on every open.
#include "data/DataFwd.h"

#include <functional>

struct MigrationStrategy
{
    std::function<void(Connection&)> onCreate;
    std::function<void(Connection&, int from, int to)> onUpgrade;
    std::function<void(Connection&)> prepareConnection;
};
