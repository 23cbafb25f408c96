/*
 * Joins the sender lookup, the access rule and the in-memory tokens for the code that shares this
 * context. A caller either gets a lookup from senderOrRefuse, runs it in its own database trip and
 * passes the result to admit, or leaves the whole trip to authenticate. Both ways end in
 * noteSender, so each answer of the table also corrects the memory that knownSender reads.
 */
#include "sync/hub/HubContext.h"

#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubRequest.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/PairedDeviceStore.h"

// The reference members bind to the objects named in Parts, limits included, so those must outlive
// the context.
HubContext::HubContext(Parts parts)
    : database(parts.database)
    , writeContext(parts.writeContext)
    , limits(parts.limits)
    , clock(std::move(parts.clock))
    , store(parts.store)
    , tokens(parts.tokens)
    , pairing(parts.pairing)
    , applier(std::move(parts.applier))
    , printHandler(std::move(parts.printHandler))
    , lockTable(std::move(parts.lockTable))
    , callerRingHandler(std::move(parts.callerRingHandler))
    , cloudLink(std::move(parts.cloudLink))
    , m_owner(std::move(parts.owner))
    , m_hubInfo(std::move(parts.hubInfo))
    , m_outboxSeqRead(std::move(parts.outboxSeqRead))
{
}

std::optional<SenderLookup> HubContext::senderOrRefuse(const HubRequest& request,
                                                       HubResponder& responder) const
{
    std::optional<SenderLookup> sender = SenderLookup::of(request, clock->nowMs());
    if (!sender) {
        // Without a sender mode this route access always yields the 401 refusal, so it can be
        // dereferenced unchecked.
        const std::optional<AccessRefusal> refusal = accessRefusal(RouteAccess::anyDevice, std::nullopt);
        responder.error(refusal->status, refusal->code);
    }
    return sender;
}

bool HubContext::admit(const SenderLookup& sender,
                       const std::optional<PairedDevice>& device,
                       RouteAccess access,
                       HubResponder& responder)
{
    // Noted before the access check, so a device refused with 403 still stays known, while a hash
    // the table does not accept is removed.
    noteSender(sender.tokenHash, device);
    const std::optional<AccessRefusal> refusal =
        accessRefusal(access, device ? std::optional<QString>(device->mode) : std::nullopt);
    if (refusal)
        responder.error(refusal->status, refusal->code);
    return !refusal;
}

QCoro::Task<std::optional<PairedDevice>> HubContext::authenticate(std::optional<QString> token,
                                                                  std::optional<QString> address)
{
    const std::optional<SenderLookup> sender = SenderLookup::of(token, address, clock->nowMs());
    if (!sender)
        co_return std::nullopt;
    // Copied into the coroutine, since the context may be gone after the wait and m_owner with it.
    // If the owner is gone, the tokens are left alone and the device is still returned.
    const QPointer<QObject> owner = m_owner;
    std::optional<PairedDevice> device =
        co_await store.authenticate(sender->tokenHash, sender->now, sender->address);
    if (owner)
        noteSender(sender->tokenHash, device);
    co_return device;
}

std::optional<ActiveDeviceTokens::Device> HubContext::knownSender(const std::optional<QString>& token) const
{
    if (!token || token->isEmpty())
        return std::nullopt;
    return tokens.find(hashDeviceToken(*token));
}

void HubContext::noteSender(const QString& tokenHash, const std::optional<PairedDevice>& device)
{
    // Keep the in-memory view in step with the table, which decides.
    if (device)
        tokens.put(tokenHash, {device->deviceId, device->mode});
    else
        tokens.removeHash(tokenHash);
}
