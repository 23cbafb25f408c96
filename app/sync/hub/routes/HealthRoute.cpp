// GET "/health", open: the hub as devices see it.
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

// Answers with the hub's own description as JSON, without reading anything from the request.
class HealthRoute final : public HubEndpoint
{
public:
    explicit HealthRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Get,
                      QStringLiteral("/health"),
                      RouteAccess::open,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        call.responder->json(200, context().hubInfo().toJson());
        // Nothing is awaited here, but this statement is what makes the function a coroutine;
        // without it no Task would be returned.
        co_return;
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeHealthRoute(HubContext& context)
{
    return std::make_unique<HealthRoute>(context);
}
