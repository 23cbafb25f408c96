#pragma once

#include <QCoroTask>

#include <functional>

// The root view's reload: it closes the database, opens it again (applying a pending restore)
// and rebuilds every screen and service. Empty where no root view is above the scope (tests,
// a scope of its own), so a caller falls back to asking for a restart.
struct AppReload
{
    std::function<QCoro::Task<bool>()> reloadApp;
};
