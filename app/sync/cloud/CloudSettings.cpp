#include "sync/cloud/CloudSettings.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "sync/cloud/CloudClient.h"

CloudSettings::CloudSettings(const Preferences& prefs, const TokenStore& tokens)
    : m_prefs(prefs)
    , m_tokens(tokens)
{
}

std::optional<QString> CloudSettings::baseUrl() const
{
    const std::optional<QString> url = m_prefs.stringValue(QString::fromLatin1(urlKey));
    if (!url || url->trimmed().isEmpty())
        return std::nullopt;
    return url->trimmed();
}

std::optional<QString> CloudSettings::token() const
{
    std::optional<QString> token = m_tokens.readToken(QString::fromLatin1(TokenStore::cloudToken));
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

QString CloudSettings::language() const
{
    const std::optional<QString> language = m_prefs.stringValue(QStringLiteral("device.language"));
    return language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("tr");
}

std::unique_ptr<CloudClient> CloudSettings::makeClient(std::shared_ptr<Scheduler> scheduler) const
{
    const std::optional<QString> url = baseUrl();
    std::optional<QString> cloudToken = token();
    if (!url || !cloudToken)
        return nullptr;
    return std::make_unique<CloudClient>(*url, std::move(cloudToken), language(), std::move(scheduler));
}
