// GET "/sync/ws", paired registers and waiter devices: the WebSocket that tells devices of new changes. The
// upgrade is decided before it happens, on the token as the hub knows it; the socket is then taken over by
// DeviceSockets, which admits it against the table.
#include "sync/hub/HubAdmission.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

class SyncSocketRoute final : public HubEndpoint
{
public:
    explicit SyncSocketRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Get,
                      QStringLiteral("/sync/ws"),
                      RouteAccess::device,
                      context.limits.smallBodyBytes)
    {
    }

    [[nodiscard]] bool takesUpgrade() const override { return true; }

    [[nodiscard]] std::optional<AccessRefusal> checkUpgrade(const HubRequest& request) const override
    {
        const std::optional<ActiveDeviceTokens::Device> device = context().knownSender(request.deviceToken());
        return accessRefusal(access(), device ? std::optional<QString>(device->mode) : std::nullopt);
    }

    // An upgrade never reaches here: it is decided before it happens and the socket is taken over.
    QCoro::Task<void> handle(HubCall call) override
    {
        call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
        co_return;
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeSyncSocketRoute(HubContext& context)
{
    return std::make_unique<SyncSocketRoute>(context);
}
