// POST "/locks/acquire", paired registers and waiter devices: a ticket-edit lock for the sender.
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/detail/JsonMembers.h"
#include "sync/hub/routes/HubRoutes.h"
#include "sync/locks/LockResultJson.h"
#include "sync/locks/TicketLockTable.h"

namespace {

// Passes a lock request to the shared lock table and returns the table's result as JSON. There is
// no suspension between reading the body and answering.
class LockAcquireRoute final : public HubEndpoint
{
public:
    explicit LockAcquireRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/locks/acquire"),
                      RouteAccess::device,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        const QJsonObject body = readJsonBody(call.request);
        const QString ticketId = json::requireString(body, QStringLiteral("ticketId"), {});
        // An absent or null holder name falls back to the name of the paired device; an empty
        // string is kept as sent.
        const QString holderName =
            syncDetail::optionalString(body, QStringLiteral("holderName")).value_or(call.device->name);
        // The lock is asked for under the sender's own device id, never one from the body. The
        // status is 200 whatever the result, so a client must read the JSON to learn the outcome.
        call.responder->json(
            200, lockResultJson(context().lockTable->acquire(ticketId, call.device->deviceId, holderName)));
        co_return;
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeLockAcquireRoute(HubContext& context)
{
    return std::make_unique<LockAcquireRoute>(context);
}
