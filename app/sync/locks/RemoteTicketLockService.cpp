/*
 * Turns lock calls into JSON posts to the hub and its reply into a LockResult. Each call picks its
 * client first and holds it in a local shared pointer across the wait. What acquire and release do
 * with a HubException differs: one sorts by status, the other drops it.
 */
#include "sync/locks/RemoteTicketLockService.h"

#include "sync/HubApi.h"
#include "sync/HubException.h"
#include "sync/locks/LockResultJson.h"

RemoteTicketLockService::RemoteTicketLockService(std::shared_ptr<HubApi> normalClient,
                                                 std::shared_ptr<HubApi> fastClient,
                                                 std::function<bool()> useNormalClient)
    : m_normalClient(std::move(normalClient))
    , m_fastClient(std::move(fastClient))
    , m_useNormalClient(std::move(useNormalClient))
{
}

std::shared_ptr<HubApi> RemoteTicketLockService::client() const
{
    return m_useNormalClient() ? m_normalClient : m_fastClient;
}

QCoro::Task<LockResult> RemoteTicketLockService::acquire(QString ticketId, QString holderName)
{
    const std::shared_ptr<HubApi> hub = client();
    QJsonObject body;
    body.insert(QStringLiteral("ticketId"), ticketId);
    body.insert(QStringLiteral("holderName"), holderName);
    QString path = QStringLiteral("/locks/acquire");
    QJsonObject answer;
    try {
        answer = co_await hub->post(std::move(path), std::move(body));
    } catch (const HubException& error) {
        // An error with a status is a real answer from the hub, so it goes on to the caller; one
        // without falls through to the unconfirmed grant, which has neither holder nor expiry.
        if (error.status())
            throw;
        co_return LockResult{true, std::nullopt, std::nullopt, true};
    }
    co_return lockResultFromJson(answer);
}

QCoro::Task<void> RemoteTicketLockService::release(QString ticketId)
{
    const std::shared_ptr<HubApi> hub = client();
    QJsonObject body;
    body.insert(QStringLiteral("ticketId"), ticketId);
    QString path = QStringLiteral("/locks/release");
    try {
        co_await hub->post(std::move(path), std::move(body));
    } catch (const HubException&) {
    }
}
