#pragma once

#include "shell/Provider.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// What a screen below the root may ask of the root view: reopen the database and rebuild
// everything (after a restore or a new pairing), or read the identity again and rebuild the
// services (after the setup wizard paired). Both do nothing without a root (tests of one screen).
struct AppReload
{
    std::function<QCoro::Task<void>()> reloadApp;
    std::function<QCoro::Task<void>()> refreshIdentity;
};

inline const Provider<AppReload> appReloadProvider{
    "appReloadProvider", [](ProviderContainer&) {
        auto none = []() -> QCoro::Task<void> { co_return; };
        return std::make_shared<AppReload>(AppReload{none, none});
    }};
