// POST "/pair", open: a register or waiter device pairs with the code shown on the panel.
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/PairRequest.h"
#include "sync/hub/PairResponse.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/PairingGate.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

// Pairs a register or waiter device: mode and id are checked first, then the code, then a token is
// granted, the device stored and the token hash published. The answer carries the token, the hub's
// description and the prefix that registration returned.
class PairRoute final : public HubEndpoint
{
public:
    explicit PairRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/pair"),
                      RouteAccess::open,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        HubContext& hub = context();
        const QJsonObject body = readJsonBody(call.request);
        PairRequest request;
        // Only InvalidArgument is turned into INVALID_MODE; any other exception from fromJson
        // leaves the handler.
        try {
            request = PairRequest::fromJson(body);
        } catch (const InvalidArgument&) {
            // A mode that is no device mode at all is refused like the hub's own.
            call.responder->error(400, QLatin1StringView("INVALID_MODE"));
            co_return;
        }
        // `hub` is a valid device mode, so it parses without an exception and has to be refused
        // separately.
        if (request.mode == DeviceMode::hub) {
            call.responder->error(400, QLatin1StringView("INVALID_MODE"));
            co_return;
        }
        // The hub's own row is not a device's to take over.
        if (request.deviceId.trimmed().isEmpty() || request.deviceId == hub.writeContext.deviceId()) {
            call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
            co_return;
        }
        // An unknown remote address becomes an empty string, and accept and grant are given the
        // same value.
        const QString peer = call.request.remoteAddress.value_or(QString());
        // Reached only with a usable mode and device id, so a request refused above never has its
        // code tried.
        if (!hub.pairing.accept(request.code, peer)) {
            call.responder->error(403, QLatin1StringView("INVALID_CODE"));
            co_return;
        }
        // The hash is what gets stored and looked up; the token itself appears only in the answer.
        const auto [token, tokenHash] = hub.pairing.grant(peer);
        const QString prefix = co_await hub.store.registerDevice(request.deviceId, request.deviceName,
                                                                 request.mode, tokenHash, hub.clock->nowMs());
        // Registration suspends the coroutine, and the hub may be gone when it resumes, so nothing
        // behind `hub` may be touched before this check.
        if (call.serverGone())
            co_return;
        // Comes after registration, so a failed write leaves no token entry. The mode is kept as
        // its text code.
        hub.tokens.put(tokenHash, {request.deviceId, enumCode(request.mode)});
        call.responder->json(200, PairResponse{token, hub.hubInfo(), prefix}.toJson());
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makePairRoute(HubContext& context)
{
    return std::make_unique<PairRoute>(context);
}
