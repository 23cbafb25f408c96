#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class Preferences;
class TokenStore;

// A paired device's relay credentials: the cloud base address and its relay token.
struct RelayConfig
{
    QString url;
    QString token;

    bool operator==(const RelayConfig&) const = default;
};

// The relay credentials of a paired device: the address in the preference "relay.url", the
// token under "relay.token" in the token store. They count only when both are non-empty.
class RelayConfigStore
{
public:
    static constexpr const char* urlKey = "relay.url";

    RelayConfigStore(Preferences& prefs, TokenStore& tokens);

    [[nodiscard]] std::optional<RelayConfig> get() const;
    // Stores both, or with none removes the address and deletes the token. Failures to persist
    // reach the caller.
    QCoro::Task<void> set(std::optional<RelayConfig> config);

private:
    Preferences& m_prefs;
    TokenStore& m_tokens;
};
