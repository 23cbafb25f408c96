// POST "/print", paired registers and waiter devices: a print job forwarded to the main register, stored
// under its job id and printed there.
#include "sync/PrintJobHandler.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/detail/JsonMembers.h"
#include "sync/hub/routes/HubRoutes.h"

namespace {

// Turns blank text into none, but returns other text untrimmed: "  " becomes none, while " a1 "
// keeps its spaces.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Takes a print job apart and hands it to the print handler. Unlike the other routes with a body
// in this folder's small-body group, it is bounded by the print limit.
class PrintRoute final : public HubEndpoint
{
public:
    explicit PrintRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/print"),
                      RouteAccess::device,
                      context.limits.printBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        const QJsonObject body = readJsonBody(call.request);
        const QString kind = json::requireString(body, QStringLiteral("kind"), {});
        // The route and printer ids go on as sent, so an empty string stays distinct from an
        // absent one; only the job id is passed through nonEmpty.
        std::optional<QString> routeId = syncDetail::optionalString(body, QStringLiteral("routeId"));
        std::optional<QString> printerId = syncDetail::optionalString(body, QStringLiteral("printerId"));
        // An absent or null payload becomes an empty object, so the handler is always given one.
        QJsonObject payload =
            syncDetail::optionalObject(body, QStringLiteral("payload")).value_or(QJsonObject());
        std::optional<QString> jobId = nonEmpty(syncDetail::optionalString(body, QStringLiteral("jobId")));
        // The shared copy keeps the handler alive until the awaited call below has finished.
        const std::shared_ptr<PrintJobHandler> printHandler = context().printHandler;
        // The locals are moved from here and must not be read afterwards. The "ok" is sent only
        // once this call completes; if it throws, no "ok" goes out.
        co_await printHandler->enqueuePrintJob(kind, std::move(payload), std::move(routeId),
                                               std::move(printerId), std::move(jobId));
        call.responder->ok();
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makePrintRoute(HubContext& context)
{
    return std::make_unique<PrintRoute>(context);
}
