// GET "/sync/pull", paired registers and waiter devices: a page of the main register's change feed after
// `since`, bounded in changes (`limit`) and in bytes. The sender is looked up in the same trip to the
// database worker as the page.
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/OutboxFeed.h"
#include "sync/hub/PairedDeviceStore.h"
#include "sync/hub/routes/HubRoutes.h"

#include <algorithm>
#include <functional>

namespace {

// The query parameter as a decimal integer; none when absent or no number.
std::optional<qint64> integerParameter(const QUrlQuery& query, const QString& name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

class PullRoute final : public HubEndpoint
{
public:
    explicit PullRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Get,
                      QStringLiteral("/sync/pull"),
                      RouteAccess::device,
                      context.limits.smallBodyBytes)
    {
    }

    [[nodiscard]] bool looksUpSenderItself() const override { return true; }

    QCoro::Task<void> handle(HubCall call) override
    {
        HubContext& hub = context();
        const std::optional<SenderLookup> sender = hub.senderOrRefuse(call.request, *call.responder);
        if (!sender)
            co_return;
        const qint64 since = integerParameter(call.request.query, QStringLiteral("since")).value_or(0);
        const qint64 limit = std::clamp<qint64>(
            integerParameter(call.request.query, QStringLiteral("limit")).value_or(defaultPullLimit), 1,
            maxPullLimit);
        const qint64 pageBytes = hub.limits.pullPageBytes;
        const std::shared_ptr<const Clock> clock = hub.clock;
        struct Read
        {
            std::optional<PairedDevice> device;
            OutboxPage page;
        };
        std::function<Read(Connection&)> read = [sender = *sender, since, limit,
                                                 pageBytes](Connection& connection) {
            Read result;
            result.device = sender.run(connection);
            if (result.device && !accessRefusal(RouteAccess::device, result.device->mode))
                result.page = readOutboxSince(connection, since, int(limit), pageBytes);
            return result;
        };
        const Read result = co_await hub.database.transaction(std::move(read));
        if (call.serverGone() || !hub.admit(*sender, result.device, access(), *call.responder))
            co_return;
        call.responder->json(200, pullResponseJson(result.page, clock->nowMs()));
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makePullRoute(HubContext& context)
{
    return std::make_unique<PullRoute>(context);
}
