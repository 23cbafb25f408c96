#include "sync/cloud/CloudSettings.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudSettingsRefusal.h"

#include <QHostAddress>
#include <QUrl>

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

std::optional<UserError> cloudUrlError(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool https = url.scheme() == QLatin1String("https");
    const QHostAddress host(url.host());
    const bool loopbackHttp =
        url.scheme() == QLatin1String("http") &&
        (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
    if (url.isValid() && !url.host().isEmpty() && (https || loopbackHttp) && url.userInfo().isEmpty() &&
        !url.hasQuery() && !url.hasFragment())
        return std::nullopt;
    return refusal(CloudSettingsRefusal::invalidUrl,
                   QStringLiteral("Adres https:// ile başlayan geçerli bir adres olmalı"),
                   QStringLiteral("The address must be a valid address starting with https://"));
}

QCoro::Task<Result<void>> saveCloudSettings(Preferences& prefs,
                                            TokenStore& tokens,
                                            QString url,
                                            QString token)
{
    if (std::optional<UserError> refused = cloudUrlError(url))
        co_return Result<void>(std::move(*refused));
    const QString key = QString::fromLatin1(TokenStore::cloudToken);
    const QString typed = token.trimmed();
    if (typed.isEmpty() && !tokens.readToken(key).value_or(QString()).size())
        co_return Result<void>(refusal(CloudSettingsRefusal::tokenRequired,
                                       QStringLiteral("Bulut anahtarı gerekli"),
                                       QStringLiteral("The cloud token is required")));
    if (!typed.isEmpty())
        co_await tokens.writeToken(key, typed);
    prefs.setString(QString::fromLatin1(CloudSettings::urlKey), url.trimmed());
    co_return Result<void>();
}
