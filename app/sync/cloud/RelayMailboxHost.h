#pragma once

#include "data/tables/PairedDevicesTable.h"
#include "sync/PushRequest.h"
#include "sync/PushResponse.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// What the relay mailbox needs of the main register's hub server: the sender check and the
// push path that local-network pushes take.
class RelayMailboxHost
{
public:
    virtual ~RelayMailboxHost() = default;

    // The paired device with that id and no revocation, or none.
    virtual QCoro::Task<std::optional<PairedDevice>> findActivePairedDevice(QString deviceId) = 0;
    // Applies a push that came through the relay, as "/sync/push" would for that device; every
    // change is refused with "UNAUTHORIZED" unless the sender is an active paired device other
    // than a caller-ID phone and is the device the push names.
    virtual QCoro::Task<PushResponse> applyRelayedPush(PushRequest push, QString senderDeviceId) = 0;
};

// The printing subsystem's entry point: stores one job under its id (insert or ignore, so a
// job handed over twice prints once) and wakes the print queue.
using EnqueuePrintJob = std::function<QCoro::Task<void>(QString kind,
                                                        QJsonObject payload,
                                                        std::optional<QString> routeId,
                                                        std::optional<QString> printerId,
                                                        std::optional<QString> jobId)>;

// The caller-ID subsystem's ring handler: records the call and returns the caller's name.
using RingCaller = std::function<QCoro::Task<std::optional<QString>>(QString phone,
                                                                     std::optional<QString> sourceName,
                                                                     std::optional<QString> callId,
                                                                     std::optional<qint64> atMs)>;
