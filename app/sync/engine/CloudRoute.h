#pragma once

// The cloud route of a paired device as its sync engine drives it: pushes and print jobs as relay
// messages to the main register, pulls from the cloud's feed. The cloud layer supplies it; the
// engine only asks it the questions below, so it plugs in without the engine knowing the relay.
#include "sync/device/SyncTransfers.h"
#include "sync/engine/SyncError.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class CloudRoute
{
public:
    virtual ~CloudRoute() = default;

    // Whether relay credentials are stored.
    [[nodiscard]] virtual bool linked() const = 0;
    // What the relay last said of the main register: online or not. False after a failed pass.
    [[nodiscard]] virtual bool hubOnline() const = 0;
    // Asks the relay whether the main register is online. A refusal of the credentials drops
    // them before the failure propagates.
    virtual QCoro::Task<bool> checkHubOnline() = 0;
    // One pass of this route through `transfers`: push, forward print jobs, pull. Without
    // credentials it fails at once, making no call. A failure leaves `hubOnline` false, and a
    // refusal of the credentials drops them.
    virtual QCoro::Task<void> syncOnce(SyncTransfers& transfers,
                                       std::function<void(qint64)> onServerTime) = 0;
    // Stores the credentials the main register handed out.
    virtual QCoro::Task<void> link(QString baseUrl, QString token) = 0;
    // Forgets the credentials.
    virtual QCoro::Task<void> unlink() = 0;
    // How a failure of this route weighs; none for a failure that is not the cloud's.
    [[nodiscard]] virtual std::optional<SyncError> classify(const std::exception_ptr& error) const = 0;
};
