#pragma once

#include "shell/Provider.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// What a screen below the root may ask of the root view: reopen the database (applying a pending
// restore) and rebuild everything, after a restore or a new pairing; or read the identity again
// and rebuild the services, after the setup wizard paired. Without a root view above the scope
// (tests of one screen, a scope of its own) the reload answers false, so a caller falls back to
// asking for a restart, and the identity refresh does nothing.
struct AppReload
{
    std::function<QCoro::Task<bool>()> reloadApp;
    std::function<QCoro::Task<void>()> refreshIdentity;
};

extern const Provider<AppReload> appReloadProvider;
