#pragma once

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "data/AppDatabase.h"
#include "shell/AppContext.h"
#include "shell/DeviceIdentityBootstrap.h"
#include "support/AwaitTask.h"

#include <QString>

#include <functional>
#include <memory>

// The context start-up hands the root view for the database in `folder`: opened now and again on
// every reload (`onOpen` runs at each opening), with the identity bootstrapped from the given
// preferences and tokens.
inline AppContext openedRootContext(std::shared_ptr<Preferences> prefs,
                                    std::shared_ptr<TokenStore> tokens,
                                    const QString& folder,
                                    std::function<void()> onOpen = {})
{
    AppContext c;
    c.prefs = prefs;
    c.tokenStore = tokens;
    c.openDb = [folder, onOpen]() -> QCoro::Task<std::shared_ptr<AppDatabase>> {
        if (onOpen)
            onOpen();
        co_return std::make_shared<AppDatabase>(folder);
    };
    c.bootstrapIdentity = [prefs, tokens, folder](AppDatabase& db) {
        return bootstrapDeviceIdentity(db, *prefs, *tokens, folder);
    };
    c.database = awaitTask(c.openDb());
    c.identity = awaitTask(c.bootstrapIdentity(*c.database));
    return c;
}
