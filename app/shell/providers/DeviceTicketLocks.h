#pragma once

// The ticket-edit locks as this device reaches them: a paired device asks its main register over
// the hub API; the main register (and a device without one) keeps them itself, in the running
// hub server's table so that its own screens and the paired devices share one set.
#include "sync/locks/TicketLockService.h"

#include <QString>

#include <memory>

class Clock;
class HubRuntime;
class NetworkServices;
class RemoteTicketLockService;
class TicketLockTable;
struct HubConnection;

class DeviceTicketLocks final : public TicketLockService
{
public:
    DeviceTicketLocks(std::shared_ptr<NetworkServices> network,
                      std::shared_ptr<HubRuntime> hub,
                      QString deviceId,
                      std::shared_ptr<const Clock> clock);
    ~DeviceTicketLocks() override;

    QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) override;
    QCoro::Task<void> release(QString ticketId) override;

private:
    // The remote service of the saved pairing, or none on a device that keeps its own locks.
    [[nodiscard]] std::shared_ptr<TicketLockService> remote();
    [[nodiscard]] std::shared_ptr<TicketLockTable> localTable() const;

    std::shared_ptr<NetworkServices> m_network;
    std::shared_ptr<HubRuntime> m_hub;
    QString m_deviceId;
    std::shared_ptr<TicketLockTable> m_ownTable;
    QString m_remoteAddress;
    std::shared_ptr<TicketLockService> m_remote;
};
