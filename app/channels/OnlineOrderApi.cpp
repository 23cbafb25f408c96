/*
 * Wraps the online-order endpoints as coroutines over one CloudClient. The order page is checked
 * strictly, since its lastSeq is the cursor to go on from, and a bad reply throws. The reject
 * reasons do the opposite and fall back to the built-in codes. The store calls return the cloud's
 * object as it came, and errors from the client pass through everywhere but in fetchRejectReasons.
 */
#include "channels/OnlineOrderApi.h"

#include "channels/OnlineOrderMessage.h"
#include "core/errors/FormatError.h"
#include "sync/cloud/CloudClient.h"

#include <cmath>

// With since 40, a reply with lastSeq 55 and hasMore true gives just that; lastSeq 40 with hasMore
// true is accepted but comes back with hasMore false; lastSeq 39 throws.
QCoro::Task<OnlineOrderPage> fetchOnlineOrderPage(CloudClient& cloud, qint64 since)
{
    CloudClient::QueryItems query;
    query.append({QStringLiteral("since"), QString::number(since)});
    query.append({QStringLiteral("limit"), QString::number(onlineOrderPageLimit)});
    // The undefined value fills the body's place so that the query can follow it.
    const QJsonObject reply =
        co_await cloud.request(QByteArrayLiteral("GET"), QStringLiteral("/online-orders"),
                               QJsonValue(QJsonValue::Undefined), std::move(query));
    const QJsonValue orders = reply.value(QStringLiteral("orders"));
    const QJsonValue lastSeq = reply.value(QStringLiteral("lastSeq"));
    if (!orders.isArray())
        throw FormatError(QStringLiteral("Hatalı sipariş sayfası"), QStringLiteral("orders"));
    // A cursor that goes back or is no whole number would pull the same pages for ever.
    if (!lastSeq.isDouble() || std::trunc(lastSeq.toDouble()) != lastSeq.toDouble() ||
        lastSeq.toDouble() < double(since) || lastSeq.toDouble() > 9e15)
        throw FormatError(QStringLiteral("Hatalı sipariş sayfası"), QStringLiteral("lastSeq"));
    OnlineOrderPage page;
    page.orders = orders.toArray();
    if (page.orders.size() > onlineOrderPageLimit)
        throw FormatError(QStringLiteral("Hatalı sipariş sayfası"), QStringLiteral("orders"));
    // Only the outer shape is checked here; the members of an order are checked by
    // OnlineOrderMessage::fromPayload. as_const keeps the loop from detaching the array.
    for (const QJsonValue& order : std::as_const(page.orders)) {
        if (!order.isObject())
            throw FormatError(QStringLiteral("Hatalı sipariş sayfası"), QStringLiteral("orders"));
    }
    page.lastSeq = qint64(lastSeq.toDouble());
    const QJsonValue hasMore = reply.value(QStringLiteral("hasMore"));
    // A page that says there is more but moved nothing on would be asked for again and again.
    page.hasMore = hasMore.isBool() && hasMore.toBool() && page.lastSeq > since;
    co_return page;
}

// Only the id is encoded. The action goes into the path as it is, so it must already fit there, as
// the words from actionWordFor do.
QCoro::Task<void> postOrderAction(CloudClient& cloud, QString orderId, QString action, QJsonObject body)
{
    co_await cloud.request(
        QByteArrayLiteral("POST"),
        QStringLiteral("/online-orders/") + encodePathSegment(orderId) + QLatin1Char('/') + action, body);
}

// The cloud's list is taken whole or not at all: one bad entry among ten gives the built-in codes,
// not the nine good ones. An empty list counts as bad too.
QCoro::Task<QList<std::pair<QString, QString>>> fetchRejectReasons(CloudClient& cloud)
{
    QList<std::pair<QString, QString>> builtIn;
    for (const QString& code : builtInRejectReasons())
        builtIn.append({code, QString()});
    QJsonObject reply;
    try {
        reply =
            co_await cloud.request(QByteArrayLiteral("GET"), QStringLiteral("/online-orders/reject-reasons"));
    } catch (const std::exception&) {
        co_return builtIn;
    }
    const QJsonValue list = reply.value(QStringLiteral("_list"));
    if (!list.isArray() || list.toArray().isEmpty())
        co_return builtIn;
    QList<std::pair<QString, QString>> reasons;
    for (const QJsonValue& value : list.toArray()) {
        // An entry that is not an object becomes an empty one here, so its code is undefined and
        // the test below refuses it. An empty label passes, an empty code does not.
        const QJsonObject reason = value.toObject();
        const QJsonValue code = reason.value(QStringLiteral("code"));
        const QJsonValue label = reason.value(QStringLiteral("label"));
        if (!code.isString() || !label.isString() || code.toString().isEmpty())
            co_return builtIn;
        reasons.append({code.toString(), label.toString()});
    }
    co_return reasons;
}

QCoro::Task<QJsonObject> fetchStoreStatus(CloudClient& cloud)
{
    co_return co_await cloud.request(QByteArrayLiteral("GET"), QStringLiteral("/online-orders/store"));
}

QCoro::Task<QJsonObject> updateStoreStatus(CloudClient& cloud,
                                           std::optional<int> busyMinutes,
                                           std::optional<bool> open)
{
    // The tests ask whether a value was given, not what it is, so open = false is still sent. With
    // only busyMinutes 20 the body is {"busy_minutes": 20}; with neither it is an empty object.
    QJsonObject body;
    if (open)
        body.insert(QStringLiteral("open"), *open);
    if (busyMinutes)
        body.insert(QStringLiteral("busy_minutes"), *busyMinutes);
    co_return co_await cloud.request(QByteArrayLiteral("PUT"), QStringLiteral("/online-orders/store"), body);
}
