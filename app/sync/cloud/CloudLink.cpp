#include "sync/cloud/CloudLink.h"

#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/cloud/RelayApi.h"

CloudLink::CloudLink(const Preferences& prefs, const TokenStore& tokens, std::shared_ptr<Scheduler> scheduler)
    : m_prefs(prefs)
    , m_tokens(tokens)
    , m_scheduler(std::move(scheduler))
{
}

QCoro::Task<std::optional<RelayCredentials>> CloudLink::linkDevice(PairedDevice device)
{
    const CloudSettings settings(m_prefs, m_tokens);
    const std::unique_ptr<CloudClient> client = settings.makeClient(m_scheduler);
    if (!client)
        co_return std::nullopt;
    const QString baseUrl = client->baseUrl();
    const RelayRegistration registration =
        co_await registerRelayDevice(*client, device.deviceId, device.name, device.mode);
    co_return RelayCredentials{baseUrl, registration.token, registration.branchId, registration.cursor};
}

QCoro::Task<void> CloudLink::unlinkDevice(QString deviceId)
{
    const CloudSettings settings(m_prefs, m_tokens);
    const std::unique_ptr<CloudClient> client = settings.makeClient(m_scheduler);
    if (!client)
        co_return;
    co_await removeRelayDevice(*client, deviceId);
}
