#pragma once

// Who may call which route of the hub: the one place that answers 401 and 403.
#include "data/tables/PairedDevicesTable.h"
#include "sync/hub/HubRoute.h"

#include <QString>

#include <optional>

class Connection;
struct HubRequest;

// The refusal of a sender on a route of `access`: 401 "UNAUTHORIZED" when the sender is no active device
// (`senderMode` none), 403 "FORBIDDEN" for a caller-ID phone on a route of the branch's registers and waiter
// devices; none when the route serves the sender.
[[nodiscard]] std::optional<AccessRefusal> accessRefusal(RouteAccess access,
                                                         const std::optional<QString>& senderMode);

// The sender of a request as the hub looks it up in `paired_devices`: by its token's hash, noting when and
// from where it was seen. Runs in a trip of its own to the database worker or inside the route's own (the
// busiest routes save a trip so).
struct SenderLookup
{
    QString tokenHash;
    qint64 now = 0;
    std::optional<QString> address;

    // None when the request carries no token: nobody, without asking the database.
    [[nodiscard]] static std::optional<SenderLookup> of(const HubRequest& request, qint64 now);
    [[nodiscard]] static std::optional<SenderLookup> of(const std::optional<QString>& token,
                                                        const std::optional<QString>& address,
                                                        qint64 now);
    // On the database worker.
    [[nodiscard]] std::optional<PairedDevice> run(Connection& connection) const;
};
