// POST "/sync/push", paired registers and waiter devices: a device's pending changes, applied in one
// transaction under the sender's mode. The sender is looked up in the same trip to the database worker as the
// batch and the feed's new end, so the other devices hear of the batch as soon as it is committed.
#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "sync/ChangeBodyReader.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/hub/ChangeSizeLimit.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/OutboxFeed.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/routes/HubRoutes.h"

#include <functional>

namespace {

class PushRoute final : public HubEndpoint
{
public:
    explicit PushRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/sync/push"),
                      RouteAccess::device,
                      context.limits.pushBodyBytes)
    {
    }

    [[nodiscard]] bool looksUpSenderItself() const override { return true; }

    QCoro::Task<void> handle(HubCall call) override
    {
        HubContext& hub = context();
        const std::optional<SenderLookup> sender = hub.senderOrRefuse(call.request, *call.responder);
        if (!sender)
            co_return;
        // A malformed body is told only to a sender the route serves: an unknown one gets 401.
        std::optional<PushRequest> push;
        std::exception_ptr bodyError;
        try {
            push = readPushRequest(utf8Body(call.request));
        } catch (const FormatError&) {
            bodyError = std::current_exception();
        }
        QList<RejectedChange> oversized;
        if (push)
            oversized = takeOversizedChanges(push->changes, hub.limits.maxChangeBytes);
        struct Applied
        {
            std::optional<PairedDevice> device;
            bool mismatch = false;
            std::optional<PushResponse> response;
            std::exception_ptr error; // of the batch alone; the lookup stays noted
            qint64 highestSeq = 0;
        };
        std::function<Applied(Connection&)> job = [sender = *sender, push = std::move(push),
                                                   applier = hub.applier](Connection& connection) {
            Applied applied;
            applied.device = sender.run(connection);
            if (!applied.device || accessRefusal(RouteAccess::device, applied.device->mode) || !push)
                return applied;
            if (push->deviceId != applied.device->deviceId) {
                applied.mismatch = true;
                return applied;
            }
            const DeviceMode mode = enumByCode<DeviceMode>(applied.device->mode);
            try {
                applied.response = connection.transaction([&](Connection& batch) {
                    return applier->applyIncomingChangesIn(batch, push->changes, mode);
                });
            } catch (...) {
                applied.error = std::current_exception();
            }
            applied.highestSeq = highestOutboxSeq(connection);
            return applied;
        };
        const Applied applied = co_await hub.database.transaction(std::move(job));
        if (call.serverGone() || !hub.admit(*sender, applied.device, access(), *call.responder))
            co_return;
        if (bodyError)
            std::rethrow_exception(bodyError);
        if (applied.mismatch) {
            call.responder->error(403, QLatin1StringView("DEVICE_MISMATCH"));
            co_return;
        }
        if (applied.error) {
            try {
                std::rethrow_exception(applied.error);
            } catch (const StateError& error) {
                // The batch drove a state out of its range (a clock whose counter cannot go on): it is the
                // batch that cannot be taken, not the hub that failed.
                logWarning(QStringLiteral("Gönderilen değişiklikler uygulanamadı"), error.message());
                call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
                co_return;
            }
        }
        hub.outboxSeqRead(applied.highestSeq);
        PushResponse response = *applied.response;
        response.rejected += oversized;
        call.responder->json(200, response.toJson());
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makePushRoute(HubContext& context)
{
    return std::make_unique<PushRoute>(context);
}
