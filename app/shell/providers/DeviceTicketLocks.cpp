/*
 * Sends each lock request either to the paired main register or to a table in this process. The
 * choice is made anew on every call: a saved hub connection means the remote service, otherwise
 * the running hub server's table, or this object's own one when no server runs. The remote service
 * is kept between calls and rebuilt when the connection details change.
 */
#include "shell/providers/DeviceTicketLocks.h"

#include "shell/NetworkServices.h"
#include "sync/client/HubClient.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubRuntime.h"
#include "sync/locks/LocalTicketLockService.h"
#include "sync/locks/RemoteTicketLockService.h"
#include "sync/locks/TicketLockTable.h"

namespace {

// The quick client for a device that reached its main register over the cloud last time.
constexpr qint64 fastTimeoutMs = 2000;

} // namespace

DeviceTicketLocks::DeviceTicketLocks(std::shared_ptr<NetworkServices> network,
                                     std::shared_ptr<HubRuntime> hub,
                                     QString deviceId,
                                     std::shared_ptr<const Clock> clock)
    : m_network(std::move(network))
    , m_hub(std::move(hub))
    , m_deviceId(std::move(deviceId))
    , m_ownTable(std::make_shared<TicketLockTable>(std::move(clock)))
{
}

DeviceTicketLocks::~DeviceTicketLocks() = default;

std::shared_ptr<TicketLockService> DeviceTicketLocks::remote()
{
    const std::optional<HubConnection>& connection = m_network->hubConnection();
    if (!connection) {
        m_remote.reset();
        return nullptr;
    }
    // Serves as the key of the kept remote service. The token is part of it, so going from
    // "till:80/a" to "till:80/b" builds new clients although host and port are equal.
    const QString address = connection->host + QLatin1Char(':') + QString::number(connection->port) +
                            QLatin1Char('/') + connection->token;
    if (!m_remote || address != m_remoteAddress) {
        // The route check below holds the network services weakly, so it does not keep them alive;
        // once they are gone, or have no sync engine, it answers false.
        std::weak_ptr<NetworkServices> network = m_network;
        m_remote = std::make_shared<RemoteTicketLockService>(
            std::make_shared<HubClient>(connection->host, connection->port, connection->token),
            std::make_shared<HubClient>(connection->host, connection->port, connection->token, fastTimeoutMs),
            [network] {
                const std::shared_ptr<NetworkServices> services = network.lock();
                SyncEngine* engine = services ? services->syncEngine() : nullptr;
                return engine && engine->status().lastRoute == ConnectionRoute::lan;
            });
        m_remoteAddress = address;
    }
    return m_remote;
}

std::shared_ptr<TicketLockTable> DeviceTicketLocks::localTable() const
{
    HubServer* server = m_hub->server();
    return server ? server->lockTable() : m_ownTable;
}

QCoro::Task<LockResult> DeviceTicketLocks::acquire(QString ticketId, QString holderName)
{
    // The local shared pointer keeps the service alive across the await, even if another call
    // meanwhile resets or replaces m_remote.
    if (const std::shared_ptr<TicketLockService> service = remote())
        co_return co_await service->acquire(std::move(ticketId), std::move(holderName));
    co_return localTable()->acquire(ticketId, m_deviceId, holderName);
}

QCoro::Task<void> DeviceTicketLocks::release(QString ticketId)
{
    if (const std::shared_ptr<TicketLockService> service = remote()) {
        co_await service->release(std::move(ticketId));
        co_return;
    }
    // Released under the same device id that acquire() passes to the local table.
    localTable()->release(ticketId, m_deviceId);
}
