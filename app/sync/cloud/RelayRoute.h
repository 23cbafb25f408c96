#pragma once

#include "core/time/QtScheduler.h"
#include "sync/cloud/RelayConfigStore.h"
#include "sync/device/SyncTransport.h"
#include "sync/engine/CloudRoute.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CloudClient;
class Scheduler;
class SyncTransfers;

// The cloud route of a paired device: its pushes and print jobs go to the main register as
// relay messages ("sync.push" with id "push:" + first change id + ":" + count, "print" with id
// "print:" + job id; a duplicate counts as sent), and it pulls the cloud's feed into its "CLOUD"
// cursor, all with the relay token it got from the main register. The relay client is kept
// while the stored credentials stay the same.
//
// When the cloud refuses the relay token (401, "UNAUTHENTICATED", "DEVICE_REVOKED") or answers
// "HUB_ONLY", the credentials are dropped before the failure propagates, so the next successful
// local-network pass asks the main register for new ones.
//
// As the sync engine's cloud route it also stores the credentials the main register hands out
// and weighs the cloud's failures for the pass.
class RelayRoute : public SyncTransport, public CloudRoute
{
public:
    explicit RelayRoute(RelayConfigStore& store,
                        std::shared_ptr<Scheduler> scheduler = QtScheduler::shared());
    ~RelayRoute() override;

    [[nodiscard]] bool linked() const override { return m_store.get().has_value(); }
    // What the relay said of the main register with the last send or status check.
    [[nodiscard]] bool hubOnline() const override { return m_hubOnline; }

    // One pass of this route through `transfers`: push, forward print jobs, pull. Without
    // credentials it fails at once with HubException "CLOUD_NOT_LINKED" (no status, so the
    // pass tries its next route) and makes no call.
    QCoro::Task<void> syncOnce(SyncTransfers& transfers,
                               std::function<void(qint64)> onServerTime = {}) override;
    // Asks the relay whether the main register is online; false without credentials. A refusal
    // of the credentials drops them; other failures propagate.
    QCoro::Task<bool> checkHubOnline() override;
    QCoro::Task<void> link(QString baseUrl, QString token) override;
    // Forgets the credentials and the client.
    QCoro::Task<void> unlink() override;
    // A CloudException: retryable without a status or with one of 500 or more; `stop` when it
    // refuses the credentials or answers "HUB_ONLY". None for any other failure.
    [[nodiscard]] std::optional<SyncError> classify(const std::exception_ptr& error) const override;

    [[nodiscard]] QString peer() const override;
    QCoro::Task<PushOutcome> push(PushRequest request) override;
    QCoro::Task<void> forwardPrintJob(PrintJobForward job) override;
    QCoro::Task<PullResponse> pull(qint64 since) override;

private:
    // The client for the stored credentials; throws HubException "CLOUD_NOT_LINKED" without them.
    CloudClient& client();
    // Drops the credentials when `error` refuses them.
    QCoro::Task<void> dropIfRefused(std::exception_ptr error);

    RelayConfigStore& m_store;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<CloudClient> m_client;
    std::optional<RelayConfig> m_clientConfig;
    bool m_hubOnline = false;
};
