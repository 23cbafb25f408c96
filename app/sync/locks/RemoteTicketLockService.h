#pragma once

#include "sync/locks/TicketLockService.h"

#include <functional>
#include <memory>

class HubApi;

// Locks from the main register over the hub API. The client is chosen per call: the normal one
// (8 s) while the device's last sync pass went over the local network, else the fast one (2 s).
// A main register that does not answer at all grants every lock, marked unconfirmed, on purpose:
// a device cut off from it must not block its user. Its answers with an HTTP status (401 after unpairing,
// 403, 400, 500) reach the caller; releases never fail on a hub error.
class RemoteTicketLockService final : public TicketLockService
{
public:
    RemoteTicketLockService(std::shared_ptr<HubApi> normalClient,
                            std::shared_ptr<HubApi> fastClient,
                            std::function<bool()> useNormalClient);

    QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) override;
    QCoro::Task<void> release(QString ticketId) override;

private:
    [[nodiscard]] std::shared_ptr<HubApi> client() const;

    std::shared_ptr<HubApi> m_normalClient;
    std::shared_ptr<HubApi> m_fastClient;
    std::function<bool()> m_useNormalClient;
};
