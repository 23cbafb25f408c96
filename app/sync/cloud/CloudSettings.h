#pragma once

#include "core/errors/Result.h"
#include "core/time/QtScheduler.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class CloudClient;
class Preferences;
class Scheduler;
class TokenStore;

// The main register's cloud settings: the base address in the preference "cloud.url", the
// bearer token under "cloud.token" in the token store, and the device language. There is no
// built-in address: without "cloud.url" or without a token the main register has no cloud,
// and cloud sync, the relay mailbox, the realtime channel and online orders do not run.
// Values are read when asked, so a changed setting counts from the next client on.
class CloudSettings
{
public:
    static constexpr const char* urlKey = "cloud.url";

    CloudSettings(const Preferences& prefs, const TokenStore& tokens);

    // "cloud.url" trimmed; none when it is absent or blank.
    [[nodiscard]] std::optional<QString> baseUrl() const;
    [[nodiscard]] std::optional<QString> token() const;
    // "en" when the device language is English, else "tr".
    [[nodiscard]] QString language() const;
    [[nodiscard]] bool available() const { return baseUrl() && token(); }

    // A new client for one owner; null when the cloud is not available.
    [[nodiscard]] std::unique_ptr<CloudClient> makeClient(
        std::shared_ptr<Scheduler> scheduler = QtScheduler::shared()) const;

private:
    const Preferences& m_prefs;
    const TokenStore& m_tokens;
};

// The operator's entry of the cloud's address: refused unless it is an https address with a host
// (plain http only to this machine's loopback, for a local test server); none when it is good.
[[nodiscard]] std::optional<UserError> cloudUrlError(const QString& text);
// Stores the address and, when one is given, the token (into the token store only); a token is
// refused when none is stored and none is given. Nothing is written on a refusal.
[[nodiscard]] QCoro::Task<Result<void>> saveCloudSettings(Preferences& prefs,
                                                          TokenStore& tokens,
                                                          QString url,
                                                          QString token);
