/*
 * Supplies the default actions for a scope without a root view; both are callable coroutines, so
 * callers can await them without testing for an empty function.
 */
#include "shell/AppReload.h"

const Provider<AppReload> appReloadProvider{"appReloadProvider", [](ProviderContainer&) {
                                                return std::make_shared<AppReload>(
                                                    AppReload{[]() -> QCoro::Task<bool> { co_return false; },
                                                              []() -> QCoro::Task<void> { co_return; }});
                                            }};
