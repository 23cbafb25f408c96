// POST "/caller/ring", any paired device (caller-ID phones included): an incoming call, recorded and looked
// up by the caller-ID handler.
#include "core/errors/FormatError.h"
#include "data/JsonText.h"
#include "sync/CallerRingHandler.h"
#include "sync/hub/HubContext.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/detail/JsonMembers.h"
#include "sync/hub/routes/HubRoutes.h"

#include <algorithm>
#include <cmath>

namespace {

// Counts ASCII digits only, so spaces, signs and digits of other scripts add nothing: "+1 (23"
// gives 3.
int countDigits(const QString& text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

// Epoch milliseconds, cut to whole ones; a number no clock can hold is malformed.
std::optional<qint64> epochMillis(const std::optional<double>& value)
{
    // An absent time is not an error; it reaches the handler as none.
    if (!value)
        return std::nullopt;
    constexpr double limit = 9'007'199'254'740'992.0; // 2^53: exact in a JSON number
    // The bound also keeps the cast below within the range of qint64. Both ends are allowed: 2^53
    // itself passes.
    if (!std::isfinite(*value) || std::abs(*value) > limit)
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("at"));
    // Cuts toward zero: 1500.9 becomes 1500 and -1.5 becomes -1.
    return qint64(std::trunc(*value));
}

// Reads the call from the body, hands it to the handler and reports whether a name came back. The
// body is only read once a handler is known to be set, so a hub without one answers 404 whatever
// the body holds.
class CallerRingRoute final : public HubEndpoint
{
public:
    explicit CallerRingRoute(HubContext& context)
        : HubEndpoint(context,
                      QHttpServerRequest::Method::Post,
                      QStringLiteral("/caller/ring"),
                      RouteAccess::anyDevice,
                      context.limits.smallBodyBytes)
    {
    }

    QCoro::Task<void> handle(HubCall call) override
    {
        // A shared copy held in the coroutine frame keeps the handler alive while ring is
        // suspended, even if the context drops its own pointer.
        const std::shared_ptr<CallerRingHandler> handler = context().callerRingHandler;
        if (!handler) {
            call.responder->error(404, QLatin1StringView("NOT_SUPPORTED"));
            co_return;
        }
        const QJsonObject body = readJsonBody(call.request);
        const QString phone =
            syncDetail::optionalString(body, QStringLiteral("phone")).value_or(QString()).trimmed();
        std::optional<QString> callId = syncDetail::optionalString(body, QStringLiteral("id"));
        // This can throw, and it runs before the phone check, so a malformed "at" is reported
        // ahead of a phone that is too short.
        const std::optional<qint64> at = epochMillis(syncDetail::optionalNumber(body, QStringLiteral("at")));
        // Digits are counted, not characters: "112" passes, while "1-2" is refused with 422.
        if (countDigits(phone) < 3) {
            call.responder->error(422, QLatin1StringView("INVALID_PHONE"));
            co_return;
        }
        // The sender's name is taken from its device record, not from the body.
        const std::optional<QString> name =
            co_await handler->ring(phone, call.device->name, std::move(callId), at);
        QByteArray out("{\"ok\":true,\"known\":");
        out.append(name ? "true" : "false");
        // The "name" member is written only when there is one; otherwise the object ends after
        // "known":false.
        if (name) {
            out.append(",\"name\":");
            appendJsonString(out, *name);
        }
        out.append('}');
        call.responder->json(200, out);
    }
};

} // namespace

std::unique_ptr<HubEndpoint> makeCallerRingRoute(HubContext& context)
{
    return std::make_unique<CallerRingRoute>(context);
}
