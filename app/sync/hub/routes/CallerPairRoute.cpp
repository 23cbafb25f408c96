// POST "/caller/pair", open: a caller-ID phone pairs with the code; it gets a token, no prefix.
#include "data/JsonText.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/PairingGate.h"
#include "sync/hub/detail/JsonMembers.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

// Pairs a caller-ID phone in a fixed order: check the body, check the code, obtain a token, store
// the phone, publish the token hash in memory, answer. Every refusal happens before the token is
// granted, so a refused request leaves no row behind.
class CallerPairRoute final : public HubEndpoint
{
public:
    explicit CallerPairRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/caller/pair"),
                      RouteAccess::open,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        HubContext& hub = context();
        const QJsonObject body = readJsonBody(call.request);
        const std::optional<QString> code = syncDetail::optionalString(body, QStringLiteral("code"));
        const std::optional<QString> deviceId = syncDetail::optionalString(body, QStringLiteral("deviceId"));
        const QString name =
            syncDetail::optionalString(body, QStringLiteral("deviceName")).value_or(QString()).trimmed();
        // An absent, null or empty device id, a name that is blank after trimming, and the hub's
        // own id all get the same 400, before the code is looked at.
        if (!deviceId || deviceId->isEmpty() || name.isEmpty() || *deviceId == hub.writeContext.deviceId()) {
            call.responder->error(400, QLatin1StringView("INVALID_REQUEST"));
            co_return;
        }
        const QString peer = call.request.remoteAddress.value_or(QString());
        // A missing code short-circuits, so accept is not called for it, yet the phone gets the
        // same answer as for a wrong code.
        if (!code || !hub.pairing.accept(*code, peer)) {
            call.responder->error(403, QLatin1StringView("INVALID_CODE"));
            co_return;
        }
        // The plain token goes only into the answer; the store and the token table are given its
        // hash.
        const auto [token, tokenHash] = hub.pairing.grant(peer);
        co_await hub.store.registerCaller(*deviceId, name, tokenHash, hub.clock->nowMs());
        // The hub may have gone while the coroutine was suspended, so this check must stay ahead
        // of the next use of the `hub` reference.
        if (call.serverGone())
            co_return;
        // Published only after registerCaller has finished: if that throws, the table gets no
        // entry for a phone that was not stored.
        hub.tokens.put(tokenHash, {*deviceId, callerMode});
        QByteArray out("{\"token\":");
        appendJsonString(out, token);
        out.append(",\"hub\":");
        hub.hubInfo().appendJson(out);
        out.append('}');
        call.responder->json(200, out);
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeCallerPairRoute(HubContext& context)
{
    return std::make_unique<CallerPairRoute>(context);
}
