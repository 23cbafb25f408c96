// POST "/cloud/link", any paired device (caller-ID phones included): the device's cloud-relay credentials,
// registered at the relay through the hub's cloud link.
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "sync/CloudRelayLink.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

// Asks the cloud link for the sender's relay credentials and returns them as JSON. The request
// body is never read; the device record alone says whom to link.
class CloudLinkRoute final : public HubEndpoint
{
public:
    explicit CloudLinkRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/cloud/link"),
                      RouteAccess::anyDevice,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        // Held as a shared copy so that the link outlives the suspension in linkDevice. After that
        // await the code uses only locals and `call`, not the context.
        const std::shared_ptr<CloudRelayLink> link = context().cloudLink;
        if (!link) {
            call.responder->error(404, QLatin1StringView("CLOUD_UNAVAILABLE"));
            co_return;
        }
        std::optional<RelayCredentials> credentials;
        // Any exception from the link ends here: the detail goes to the log, and the device sees
        // just 503 CLOUD_ERROR.
        try {
            credentials = co_await link->linkDevice(*call.device);
        } catch (...) {
            logWarning(QStringLiteral("Cihaz bulut aktarıcısına bağlanamadı"),
                       describeException(std::current_exception()));
            call.responder->error(503, QLatin1StringView("CLOUD_ERROR"));
            co_return;
        }
        // A link that returns no credentials is answered exactly like a hub without a link, which
        // keeps this case apart from the 503 for a link that threw.
        if (!credentials) {
            call.responder->error(404, QLatin1StringView("CLOUD_UNAVAILABLE"));
            co_return;
        }
        call.responder->json(200, credentials->toJson());
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeCloudLinkRoute(HubContext& context)
{
    return std::make_unique<CloudLinkRoute>(context);
}
