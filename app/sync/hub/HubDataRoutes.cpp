// The routes of the hub server that carry the branch's data: health, push and pull, the change
// socket, forwarded print jobs, incoming calls, cloud-relay credentials and ticket-edit locks.
#include "core/errors/StateError.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/JsonText.h"
#include "sync/CallerRingHandler.h"
#include "sync/ChangeBodyReader.h"
#include "sync/CloudRelayLink.h"
#include "sync/PrintJobHandler.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/hub/ChangeSizeLimit.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/OutboxFeed.h"
#include "sync/hub/detail/JsonMembers.h"
#include "sync/locks/LockResultJson.h"
#include "sync/locks/TicketLockTable.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QByteArray okBody = QByteArrayLiteral("{\"ok\":true}");

// The query parameter as a decimal integer; none when absent or no number.
std::optional<qint64> integerParameter(const QUrlQuery& query, const QString& name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    // A value beyond qint64 fails like text does: "9223372036854775808" gives none, and the
    // caller's default applies.
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int countDigits(const QString& text)
{
    // Counts ASCII digits only, so signs, blanks and brackets do not matter: "+90 (5" has three.
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

// Epoch milliseconds, cut to whole ones; a number no clock can hold is malformed.
std::optional<qint64> epochMillis(const std::optional<double>& value)
{
    if (!value)
        return std::nullopt;
    constexpr double limit = 9'007'199'254'740'992.0; // 2^53: exact in a JSON number
    if (!std::isfinite(*value) || std::abs(*value) > limit)
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("at"));
    // Cuts towards zero: 1500.9 becomes 1500. The range check has to come first, as converting a
    // double that qint64 cannot hold is undefined.
    return qint64(std::trunc(*value));
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    // Blank text such as "  " counts as absent; other text is passed on as it came, untrimmed.
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<void> HubServer::handleHealth(Call call)
{
    call.responder->json(200, currentHubInfo().toJson());
    co_return;
}

// Keeps a format error in the call instead of throwing it, so that handlePush can judge the sender
// first and rethrow the error afterwards.
void HubServer::readPush(Call& call)
{
    try {
        call.push = readPushRequest(utf8Body(call.request));
    } catch (const FormatError&) {
        call.bodyError = std::current_exception();
    }
}

QCoro::Task<void> HubServer::handlePush(Call call)
{
    const std::optional<SenderLookup> sender = senderLookup(call);
    if (!sender)
        co_return;
    // The lookup, the batch and the feed's new end in one trip to the database worker: the
    // other devices hear of the batch as soon as it is committed.
    struct Applied
    {
        std::optional<PairedDevice> device;
        bool mismatch = false;
        std::optional<PushResponse> response;
        std::exception_ptr error; // of the batch alone; the lookup stays noted
        qint64 highestSeq = 0;
    };
    // Must happen before the job below moves the push away. These changes join the answer's
    // rejected list at the end.
    QList<RejectedChange> oversized;
    if (call.push)
        oversized = takeOversizedChanges(call.push->changes, m_limits.maxChangeBytes);
    // The job owns copies of what it needs, the shared applier included, because it runs on the
    // database worker while this coroutine is suspended.
    std::function<Applied(Connection&)> job = [sender = *sender, push = std::move(call.push),
                                               applier = m_applier](Connection& connection) {
        Applied applied;
        applied.device = sender.run(connection);
        // Nothing is applied for an unknown sender, for a caller device or for a body that did not
        // parse. The device found goes back in each case, so the code after the wait can choose
        // the answer.
        if (!applied.device || applied.device->mode == callerMode || !push)
            return applied;
        // A device may push only under its own id: the id in the body has to match the one its
        // token belongs to.
        if (push->deviceId != applied.device->deviceId) {
            applied.mismatch = true;
            return applied;
        }
        const DeviceMode mode = enumByCode<DeviceMode>(applied.device->mode);
        try {
            // The batch has a transaction of its own inside the job's, and its error is caught
            // here, so it does not end the outer one that holds the sender lookup.
            applied.response = connection.transaction([&](Connection& batch) {
                return applier->applyIncomingChangesIn(batch, push->changes, mode);
            });
        } catch (...) {
            applied.error = std::current_exception();
        }
        // Read after the batch in the same trip, so the value includes the outbox rows the batch
        // added.
        applied.highestSeq = highestOutboxSeq(connection);
        return applied;
    };
    QPointer<HubServer> self(this);
    const Applied applied = co_await m_database.transaction(std::move(job));
    // The server may have gone during the wait, so `self` is tested before any member is used. The
    // order of answers matters too: the sender is judged first, then the body's format, the device
    // id and last the batch.
    if (!self || !self->admitSender(*sender, applied.device, *call.responder))
        co_return;
    if (call.bodyError)
        std::rethrow_exception(call.bodyError);
    if (applied.mismatch) {
        call.responder->error(403, QLatin1StringView("DEVICE_MISMATCH"));
        co_return;
    }
    if (applied.error) {
        try {
            // Rethrown to tell the kinds apart: a StateError becomes a 400 below, and any other
            // exception leaves the coroutine.
            std::rethrow_exception(applied.error);
        } catch (const StateError& error) {
            // The batch drove a state out of its range (a clock whose counter cannot go on): it
            // is the batch that cannot be taken, not the hub that failed.
            logWarning(QStringLiteral("Gönderilen değişiklikler uygulanamadı"), error.message());
            call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
            co_return;
        }
    }
    self->outboxSeqRead(applied.highestSeq);
    // Only a batch that ran through sets the response, which is why the checks above must come
    // before this dereference.
    PushResponse response = *applied.response;
    response.rejected += oversized;
    call.responder->json(200, response.toJson());
}

QCoro::Task<void> HubServer::handlePull(Call call)
{
    const std::optional<SenderLookup> sender = senderLookup(call);
    if (!sender)
        co_return;
    // A missing or unreadable "since" reads the feed from 0.
    const qint64 since = integerParameter(call.request.query, QStringLiteral("since")).value_or(0);
    // The clamp keeps the page at one row or more: a limit of 0 or -5 becomes 1, and one above
    // maxPullLimit becomes maxPullLimit.
    const qint64 limit = std::clamp<qint64>(
        integerParameter(call.request.query, QStringLiteral("limit")).value_or(defaultPullLimit), 1,
        maxPullLimit);
    // A shared copy, so the time can be read after the wait without going through the server.
    const std::shared_ptr<const Clock> clock = m_clock;
    // The lookup and the page in one trip to the database worker.
    struct Read
    {
        std::optional<PairedDevice> device;
        OutboxPage page;
    };
    const qint64 pageBytes = m_limits.pullPageBytes;
    std::function<Read(Connection&)> read = [sender = *sender, since, limit,
                                             pageBytes](Connection& connection) {
        Read result;
        result.device = sender.run(connection);
        // For an unknown sender or a caller device the page stays empty and the outbox is not
        // read; admitSender gives the answer after the wait.
        if (result.device && result.device->mode != callerMode)
            result.page = readOutboxSince(connection, since, int(limit), pageBytes);
        return result;
    };
    QPointer<HubServer> self(this);
    const Read result = co_await m_database.transaction(std::move(read));
    if (!self || !self->admitSender(*sender, result.device, *call.responder))
        co_return;
    call.responder->json(200, pullResponseJson(result.page, clock->nowMs()));
}

// An upgrade never reaches here: it is decided before it happens and the socket is taken over.
QCoro::Task<void> HubServer::handleSyncSocket(Call call)
{
    call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
    co_return;
}

QCoro::Task<void> HubServer::handlePrint(Call call)
{
    const QJsonObject body = readJsonBody(call.request);
    const QString kind = json::requireString(body, QStringLiteral("kind"), {});
    std::optional<QString> routeId = syncDetail::optionalString(body, QStringLiteral("routeId"));
    std::optional<QString> printerId = syncDetail::optionalString(body, QStringLiteral("printerId"));
    QJsonObject payload = syncDetail::optionalObject(body, QStringLiteral("payload")).value_or(QJsonObject());
    std::optional<QString> jobId = nonEmpty(syncDetail::optionalString(body, QStringLiteral("jobId")));
    // The local copy keeps the handler alive through the wait even if the server goes. After it,
    // only the call is touched.
    const std::shared_ptr<PrintJobHandler> printHandler = m_printHandler;
    co_await printHandler->enqueuePrintJob(kind, std::move(payload), std::move(routeId), std::move(printerId),
                                           std::move(jobId));
    call.responder->json(200, okBody);
}

QCoro::Task<void> HubServer::handleCallerRing(Call call)
{
    const std::shared_ptr<CallerRingHandler> handler = m_callerRingHandler;
    // Tested before the body is read, so a hub without this handler answers 404 even to a
    // malformed body.
    if (!handler) {
        call.responder->error(404, QLatin1StringView("NOT_SUPPORTED"));
        co_return;
    }
    const QJsonObject body = readJsonBody(call.request);
    const QString phone =
        syncDetail::optionalString(body, QStringLiteral("phone")).value_or(QString()).trimmed();
    std::optional<QString> callId = syncDetail::optionalString(body, QStringLiteral("id"));
    const std::optional<qint64> at = epochMillis(syncDetail::optionalNumber(body, QStringLiteral("at")));
    // A missing phone was turned into empty text above and fails here with no digits. "12" is
    // refused too, while "+90 5" passes with three.
    if (countDigits(phone) < 3) {
        call.responder->error(422, QLatin1StringView("INVALID_PHONE"));
        co_return;
    }
    // The ring carries the name of the looked-up device, not one from the body; call.device must
    // be set by now.
    const std::optional<QString> name =
        co_await handler->ring(phone, call.device->name, std::move(callId), at);
    // Gives {"ok":true,"known":true,"name":"Ada"} when the handler returns the name Ada, and
    // {"ok":true,"known":false} when it returns none.
    QByteArray out("{\"ok\":true,\"known\":");
    out.append(name ? "true" : "false");
    if (name) {
        out.append(",\"name\":");
        appendJsonString(out, *name);
    }
    out.append('}');
    call.responder->json(200, out);
}

QCoro::Task<void> HubServer::handleCloudLink(Call call)
{
    const std::shared_ptr<CloudRelayLink> link = m_cloudLink;
    if (!link) {
        call.responder->error(404, QLatin1StringView("CLOUD_UNAVAILABLE"));
        co_return;
    }
    // Declared outside the try so that the outcomes stay apart: an exception answers 503, while a
    // link that returns no credentials answers 404, as a missing link does.
    std::optional<RelayCredentials> credentials;
    try {
        credentials = co_await link->linkDevice(*call.device);
    } catch (...) {
        logWarning(QStringLiteral("Cihaz bulut aktarıcısına bağlanamadı"),
                   describeException(std::current_exception()));
        call.responder->error(503, QLatin1StringView("CLOUD_ERROR"));
        co_return;
    }
    if (!credentials) {
        call.responder->error(404, QLatin1StringView("CLOUD_UNAVAILABLE"));
        co_return;
    }
    call.responder->json(200, credentials->toJson());
}

QCoro::Task<void> HubServer::handleLockAcquire(Call call)
{
    const QJsonObject body = readJsonBody(call.request);
    const QString ticketId = json::requireString(body, QStringLiteral("ticketId"), {});
    // Without a holder name in the body, the device's own name stands in.
    const QString holderName =
        syncDetail::optionalString(body, QStringLiteral("holderName")).value_or(call.device->name);
    // The lock is asked for under the sender's device id. The status is 200 whatever acquire
    // returns, so the client has to read the outcome from the body.
    call.responder->json(200,
                         lockResultJson(m_lockTable->acquire(ticketId, call.device->deviceId, holderName)));
    co_return;
}

QCoro::Task<void> HubServer::handleLockRelease(Call call)
{
    const QJsonObject body = readJsonBody(call.request);
    const QString ticketId = json::requireString(body, QStringLiteral("ticketId"), {});
    // The device id comes from the sender, never from the body. The answer is the same whether or
    // not a lock was held, as no result of release is looked at.
    m_lockTable->release(ticketId, call.device->deviceId);
    call.responder->json(200, okBody);
    co_return;
}
