#include "sync/cloud/RelayConfigStore.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"

RelayConfigStore::RelayConfigStore(Preferences& prefs, TokenStore& tokens)
    : m_prefs(prefs)
    , m_tokens(tokens)
{
}

std::optional<RelayConfig> RelayConfigStore::get() const
{
    const std::optional<QString> url = m_prefs.stringValue(QString::fromLatin1(urlKey));
    const std::optional<QString> token = m_tokens.readToken(QString::fromLatin1(TokenStore::relayToken));
    if (!url || url->isEmpty() || !token || token->isEmpty())
        return std::nullopt;
    return RelayConfig{*url, *token};
}

QCoro::Task<void> RelayConfigStore::set(std::optional<RelayConfig> config)
{
    const QString tokenKey = QString::fromLatin1(TokenStore::relayToken);
    if (!config) {
        // The address goes first: without it the credentials no longer count, even if the
        // token store then fails.
        m_prefs.remove(QString::fromLatin1(urlKey));
        co_await m_tokens.writeToken(tokenKey, std::nullopt);
        co_return;
    }
    // The token first, so that an address never stands beside a token that failed to store.
    co_await m_tokens.writeToken(tokenKey, config->token);
    m_prefs.setString(QString::fromLatin1(urlKey), config->url);
}
