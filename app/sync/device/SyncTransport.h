#pragma once

#include "sync/OutboxPush.h"
#include "sync/PullResponse.h"
#include "sync/PushRequest.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

// A print job handed to the main register, which prints it under the same id.
struct PrintJobForward
{
    QString jobId;
    QString kind;
    QJsonObject payload;
    std::optional<QString> routeId;
    std::optional<QString> printerId;
};

// One way for a paired device to reach the branch: the main register over the local network,
// or the cloud relay for pushes and print jobs and the cloud's feed for pulls. The transfers
// (SyncTransfers) run over either. Failures propagate unchanged.
class SyncTransport
{
public:
    virtual ~SyncTransport() = default;

    // The `sync_cursors` peer whose feed `pull` reads: "HUB" or "CLOUD".
    [[nodiscard]] virtual QString peer() const = 0;
    virtual QCoro::Task<PushOutcome> push(PushRequest request) = 0;
    virtual QCoro::Task<void> forwardPrintJob(PrintJobForward job) = 0;
    // One page of at most 500 changes after `since`, checked to follow on from it.
    virtual QCoro::Task<PullResponse> pull(qint64 since) = 0;
};
