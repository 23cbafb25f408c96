// POST "/locks/release", paired registers and waiter devices: gives the sender's lock back.
#include "core/json/JsonReader.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/routes/HubRoutes.h"
#include "sync/locks/TicketLockTable.h"

namespace {

// Releases through the same lock table that the acquire route uses, naming the ticket from the
// body and the holder from the sender's device record.
class LockReleaseRoute final : public HubEndpoint
{
public:
    explicit LockReleaseRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/locks/release"),
                      RouteAccess::device,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        const QJsonObject body = readJsonBody(call.request);
        const QString ticketId = json::requireString(body, QStringLiteral("ticketId"), {});
        // The device id must be the one acquire was called with. The answer below does not depend
        // on what release found, so "ok" does not tell the client that a lock was held.
        context().lockTable->release(ticketId, call.device->deviceId);
        call.responder->ok();
        co_return;
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeLockReleaseRoute(HubContext& context)
{
    return std::make_unique<LockReleaseRoute>(context);
}
