/*
 * Decides whether a sender may use a route, and prepares and runs the lookup that tells who the
 * sender is. SenderLookup::of hashes the token on the calling side, so run takes only the hash to
 * the database.
 */
#include "sync/hub/HubAdmission.h"

#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubRequest.h"
#include "sync/hub/PairedDeviceStore.h"

std::optional<AccessRefusal> accessRefusal(RouteAccess access, const std::optional<QString>& senderMode)
{
    if (access == RouteAccess::open)
        return std::nullopt;
    // Checked before the mode is read: without a sender there is no mode to compare, and 401 comes
    // ahead of 403.
    if (!senderMode)
        return AccessRefusal{401, QLatin1StringView("UNAUTHORIZED")};
    if (access == RouteAccess::device && *senderMode == callerMode)
        return AccessRefusal{403, QLatin1StringView("FORBIDDEN")};
    return std::nullopt;
}

std::optional<SenderLookup> SenderLookup::of(const HubRequest& request, qint64 now)
{
    return of(request.deviceToken(), request.remoteAddress, now);
}

std::optional<SenderLookup> SenderLookup::of(const std::optional<QString>& token,
                                             const std::optional<QString>& address,
                                             qint64 now)
{
    if (!token || token->isEmpty())
        return std::nullopt;
    return SenderLookup{hashDeviceToken(*token), now, address};
}

std::optional<PairedDevice> SenderLookup::run(Connection& connection) const
{
    return PairedDeviceStore::authenticateIn(connection, tokenHash, now, address);
}
