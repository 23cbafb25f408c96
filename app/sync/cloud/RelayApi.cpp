/*
 * Wraps the relay's HTTP endpoints in typed coroutines that share no state. The calls build their
 * request, await the `CloudClient` and turn the JSON answer into a plain struct or flag. Members a
 * caller depends on, such as tokens and sequence numbers, are checked and throw when malformed,
 * whereas flags fall back to false. The inbox call goes furthest: it also checks the order and
 * progress of the page, so a caller can page onward from the result.
 */
#include "sync/cloud/RelayApi.h"

#include "core/json/JsonReader.h"
#include "sync/cloud/CloudClient.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A number truncated to a whole number; `fallback` when absent.
qint64 truncatedNumber(const QJsonObject& object, const QString& name, qint64 fallback)
{
    const QJsonValue value = object.value(name);
    // Missing and null are treated alike; a value of another type, such as text, is an error and
    // does not take the fallback.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        json::throwBadMember(name);
    // Whole numbers go through `toInteger`, which keeps large values exact where a double would
    // round them. Fractions are cut towards zero: 7.9 gives 7 and -7.9 gives -7.
    return json::isJsonInteger(value) ? value.toInteger() : qint64(std::trunc(value.toDouble()));
}

bool hubOnline(const QJsonObject& answer)
{
    const QJsonValue hub = answer.value(QStringLiteral("hub"));
    // Compared with the JSON value true, so a missing "hub", 1 or "true" reads as offline.
    return hub.isObject() && hub.toObject().value(QStringLiteral("online")) == QJsonValue(true);
}

RelayMessage readMessage(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = json::requireObject(value, path);
    RelayMessage message;
    // The one member a message cannot do without, as the page's order is checked by it. A missing
    // "id", "type" or "payload" just leaves that field empty.
    message.seq = json::requireInteger(object, QStringLiteral("seq"), path);
    message.id = object.value(QStringLiteral("id")).toString();
    message.type = object.value(QStringLiteral("type")).toString();
    message.payload = object.value(QStringLiteral("payload")).toObject();
    // A missing or non-object "origin" becomes an empty object, so the lookup gives no string and
    // `senderId` stays unset.
    const QJsonValue sender =
        object.value(QStringLiteral("origin")).toObject().value(QStringLiteral("deviceId"));
    if (sender.isString())
        message.senderId = sender.toString();
    return message;
}

} // namespace

QCoro::Task<RelayRegistration> registerRelayDevice(CloudClient& client,
                                                   QString deviceId,
                                                   QString deviceName,
                                                   QString mode)
{
    const QJsonObject body{{QStringLiteral("device_id"), deviceId},
                           {QStringLiteral("device_name"), deviceName},
                           {QStringLiteral("mode"), mode}};
    auto requesting = client.request("POST", QStringLiteral("/relay/devices"), body);
    const QJsonObject answer = co_await std::move(requesting);
    RelayRegistration registration;
    registration.token = json::requireString(answer, QStringLiteral("token"), {});
    registration.branchId = json::requireString(answer, QStringLiteral("branchId"), {});
    registration.cursor = truncatedNumber(answer, QStringLiteral("cursor"), 0);
    // `RelayConfigStore::get` treats an empty token as no credentials, so a registration that
    // returns one fails here.
    if (registration.token.isEmpty())
        json::throwBadMember(QStringLiteral("token"));
    co_return registration;
}

QCoro::Task<void> removeRelayDevice(CloudClient& client, QString deviceId)
{
    // The id becomes part of the path and is encoded first; a raw "/" or "?" in it would address
    // something else.
    auto requesting =
        client.request("DELETE", QStringLiteral("/relay/devices/") + encodePathSegment(deviceId));
    co_await std::move(requesting);
}

QCoro::Task<bool> relayStatus(CloudClient& client)
{
    auto requesting = client.request("GET", QStringLiteral("/relay/status"));
    const QJsonObject answer = co_await std::move(requesting);
    co_return hubOnline(answer);
}

// A repeated send must carry the same `id`, because that is how the relay recognises a message it
// already has and answers with `duplicate`.
QCoro::Task<RelaySendResult> sendRelayMessage(CloudClient& client,
                                              QString id,
                                              QJsonObject payload,
                                              QString type)
{
    const QJsonObject body{
        {QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
    auto requesting = client.request("POST", QStringLiteral("/relay/messages"), body);
    const QJsonObject answer = co_await std::move(requesting);
    RelaySendResult result;
    result.duplicate = answer.value(QStringLiteral("duplicate")) == QJsonValue(true);
    result.hubOnline = hubOnline(answer);
    result.seq = truncatedNumber(answer, QStringLiteral("seq"), 0);
    co_return result;
}

QCoro::Task<RelayInboxPage> fetchRelayInbox(CloudClient& client, qint64 since)
{
    CloudClient::QueryItems query{{QStringLiteral("since"), QString::number(since)},
                                  {QStringLiteral("limit"), QString::number(relayInboxLimit)}};
    // Undefined fills the place of the body so that the query can follow it.
    auto requesting = client.request("GET", QStringLiteral("/relay/inbox"), QJsonValue(QJsonValue::Undefined),
                                     std::move(query));
    const QJsonObject answer = co_await std::move(requesting);
    const QString name = QStringLiteral("messages");
    const QJsonArray messages = json::requireArray(answer, name, {});
    if (messages.size() > relayInboxLimit)
        throw FormatError(QStringLiteral("Sayfada istenenden çok mesaj var"),
                          QStringLiteral("since=%1").arg(since));
    RelayInboxPage page;
    page.lastSeq = truncatedNumber(answer, QStringLiteral("lastSeq"), -1);
    // `truncatedNumber` hides a missing or null "lastSeq" behind the fallback -1; this check
    // throws for both, so the fallback never reaches the caller.
    if (!answer.contains(QStringLiteral("lastSeq")) || answer.value(QStringLiteral("lastSeq")).isNull())
        json::throwBadMember(QStringLiteral("lastSeq"));
    page.hasMore = answer.value(QStringLiteral("hasMore")) == QJsonValue(true);
    // Starting at `since` puts the first message under the same rule as the later ones.
    qint64 previous = since;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        RelayMessage message = readMessage(messages.at(i), json::elementPath({}, name, i));
        // Gaps are allowed, repeats are not: with `since` 40, the numbers 41, 45 pass, while 40 or
        // 41, 41 throw. One bad message refuses the whole page, including those already read.
        if (message.seq <= previous)
            throw FormatError(QStringLiteral("Mesaj sırası geriye gidiyor"),
                              QStringLiteral("%1 <= %2").arg(message.seq).arg(previous));
        previous = message.seq;
        page.messages.append(std::move(message));
    }
    // A caller that pages until `hasMore` is false would otherwise ask for the same position
    // forever. With `since` 40, an empty page with `lastSeq` 40 and more to come throws; with
    // `lastSeq` 50 it passes, since the position still moves on.
    if (page.hasMore && std::max(page.lastSeq, previous) <= since)
        throw FormatError(QStringLiteral("Sayfa ilerlemiyor"), QStringLiteral("since=%1").arg(since));
    co_return page;
}
