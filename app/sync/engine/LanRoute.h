#pragma once

// The local-network route of a paired device: the transfers talk to the main register's API
// through the device's hub client, and pull its change feed into the "HUB" cursor.
#include "sync/device/SyncTransport.h"

#include <memory>

class HubClient;

class LanRoute final : public SyncTransport
{
public:
    explicit LanRoute(std::shared_ptr<HubClient> client);

    [[nodiscard]] QString peer() const override;
    QCoro::Task<PushOutcome> push(PushRequest request) override;
    QCoro::Task<void> forwardPrintJob(PrintJobForward job) override;
    // Refuses a page that does not follow on from `since` (FormatError) before it is used.
    QCoro::Task<PullResponse> pull(qint64 since) override;

private:
    std::shared_ptr<HubClient> m_client;
};
