/*
 * Plays the online-orders side of a cloud from memory. The constructor registers hub routes on the
 * given server, and their handlers work on the same members as the test's own calls, so this
 * object must outlive the requests. An order enters through inject(), is listed by sequence
 * number, and changes status through the action route or setStatus(). Each status change gives the
 * order a new sequence number, so a reader that polls with the last number it saw gets the order
 * again.
 */
#include "TestCloudOnlineOrders.h"

#include "TestCloudServer.h"

#include <QJsonDocument>

using testcloud::Answer;
using testcloud::Request;

namespace {

const QString ordersPath = QStringLiteral("/online-orders");

// Answers with a bare JSON array, unlike the order list, which wraps its array in an object.
Answer listAnswer(const QJsonArray& list)
{
    return Answer{200, QJsonDocument(list).toJson(QJsonDocument::Compact)};
}

// Gives the status an action leaves the order in. Empty means the action is unknown, which the
// action route answers with 404; "ack" is handled before this is asked, as it changes no status.
QString statusAfter(const QString& action)
{
    if (action == QLatin1String("accept"))
        return QStringLiteral("ACCEPTED");
    if (action == QLatin1String("reject"))
        return QStringLiteral("REJECTED");
    if (action == QLatin1String("ready"))
        return QStringLiteral("READY");
    if (action == QLatin1String("handed-to-courier"))
        return QStringLiteral("HANDED_TO_COURIER");
    if (action == QLatin1String("delivered"))
        return QStringLiteral("DELIVERED");
    if (action == QLatin1String("cancel"))
        return QStringLiteral("CANCELLED");
    return {};
}

} // namespace

TestCloudOnlineOrders::TestCloudOnlineOrders(TestCloudServer& cloud)
    : m_cloud(cloud)
{
    using Access = TestCloudServer::Access;
    // The starting state: open, no busy time, one connected platform. The PUT route below changes
    // it in place, so later reads see the update.
    m_store =
        QJsonObject{{QStringLiteral("open"), true},
                    {QStringLiteral("busyMinutes"), 0},
                    {QStringLiteral("connections"),
                     QJsonArray{QJsonObject{{QStringLiteral("platform"), QStringLiteral("p1")},
                                            {QStringLiteral("platformName"), QStringLiteral("Platform One")},
                                            {QStringLiteral("open"), true}}}}};

    // Pages through the orders by sequence number. With orders at 1, 2 and 3, since=1 and limit=1
    // give the order at 2, lastSeq 2 and hasMore true; asking again with since=2 gives the order
    // at 3 and hasMore false.
    cloud.addRoute("GET", ordersPath, Access::hub, [this](const Request& request) {
        const qint64 since = request.query.queryItemValue(QStringLiteral("since")).toLongLong();
        // The caller has to send a limit: a missing one reads as 0 and yields an empty page. A
        // missing since also reads as 0, which starts from the first order.
        const int limit =
            std::min(m_pageLimit, request.query.queryItemValue(QStringLiteral("limit")).toInt());
        QList<const Stored*> after;
        for (const Stored& stored : std::as_const(m_orders)) {
            if (stored.seq > since)
                after.append(&stored);
        }
        // The orders are keyed by id, so they must be sorted here: lastSeq is the number of the
        // last order sent, and a page cut short in another order would make the reader skip some.
        std::sort(after.begin(), after.end(),
                  [](const Stored* a, const Stored* b) { return a->seq < b->seq; });
        QJsonArray orders;
        // An empty page hands the reader's own position back, so its next poll starts from the
        // same place.
        qint64 lastSeq = since;
        for (const Stored* stored : after) {
            if (orders.size() >= limit)
                break;
            orders.append(stored->order);
            lastSeq = stored->seq;
        }
        return Answer::json({{QStringLiteral("orders"), orders},
                             {QStringLiteral("lastSeq"), lastSeq},
                             {QStringLiteral("hasMore"), after.size() > orders.size()}});
    });
    // Answers 404 as long as no reasons are set, which lets a test play a cloud without this list.
    cloud.addRoute("GET", ordersPath + QStringLiteral("/reject-reasons"), Access::hub,
                   [this](const Request&) {
                       return m_rejectReasons ? listAnswer(*m_rejectReasons)
                                              : Answer::error(404, QStringLiteral("NOT_FOUND"));
                   });
    cloud.addRoute("GET", ordersPath + QStringLiteral("/store"), Access::hub,
                   [this](const Request&) { return Answer::json(m_store); });
    // Requests name the field busy_minutes while the stored state and the reply say busyMinutes. A
    // field left out keeps its value, and each body is recorded, whatever it holds.
    cloud.addRoute("PUT", ordersPath + QStringLiteral("/store"), Access::hub, [this](const Request& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        m_storeUpdates.append(body);
        if (body.contains(QStringLiteral("open")))
            m_store.insert(QStringLiteral("open"), body.value(QStringLiteral("open")).toBool());
        if (body.contains(QStringLiteral("busy_minutes")))
            m_store.insert(QStringLiteral("busyMinutes"), body.value(QStringLiteral("busy_minutes")).toInt());
        // The ok flag belongs to the reply of an update only: it goes into copies, so a later GET
        // of the store does not show it.
        QJsonArray connections;
        for (const QJsonValue& connection : m_store.value(QStringLiteral("connections")).toArray()) {
            QJsonObject result = connection.toObject();
            result.insert(QStringLiteral("ok"), true);
            connections.append(result);
        }
        QJsonObject reply = m_store;
        reply.insert(QStringLiteral("connections"), connections);
        return Answer::json(reply);
    });
    // Builds the platform's form from what was last saved. The store id is sent back as a value,
    // but for the API key only whether one is stored.
    cloud.addRoute("GET", ordersPath + QStringLiteral("/integrations"), Access::hub, [this](const Request&) {
        QJsonArray platforms;
        const QJsonObject stored = m_integrations.value(QStringLiteral("p1"));
        const QJsonObject credentials = stored.value(QStringLiteral("credentials")).toObject();
        QJsonObject platform{
            {QStringLiteral("code"), QStringLiteral("p1")},
            {QStringLiteral("label"), QStringLiteral("Platform One")},
            {QStringLiteral("fields"),
             QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("storeId")},
                                    {QStringLiteral("label"), QStringLiteral("Store")},
                                    {QStringLiteral("value"),
                                     credentials.value(QStringLiteral("storeId")).toString()}},
                        QJsonObject{{QStringLiteral("key"), QStringLiteral("apiKey")},
                                    {QStringLiteral("label"), QStringLiteral("API key")},
                                    {QStringLiteral("secret"), true},
                                    {QStringLiteral("configured"),
                                     credentials.contains(QStringLiteral("apiKey"))}}}}};
        // A platform that was never saved has no connection entry at all.
        if (!stored.isEmpty()) {
            QJsonObject connection{
                {QStringLiteral("isActive"), stored.value(QStringLiteral("is_active"))},
                {QStringLiteral("autoAccept"), stored.value(QStringLiteral("auto_accept"))}};
            // Added last, so a test's extras replace the stored values under the same key.
            for (auto it = m_connectionExtras.begin(); it != m_connectionExtras.end(); ++it)
                connection.insert(it.key(), it.value());
            platform.insert(QStringLiteral("connection"), connection);
        }
        platforms.append(platform);
        return Answer::json({{QStringLiteral("platforms"), platforms}});
    });
    cloud.addRoute("PUT", ordersPath + QStringLiteral("/integrations/"), Access::hub,
                   [this](const Request& request) {
                       const QString code = request.path.section(QLatin1Char('/'), -1);
                       QJsonObject body = QJsonDocument::fromJson(request.body).object();
                       QJsonObject credentials =
                           m_integrations.value(code).value(QStringLiteral("credentials")).toObject();
                       // A secret left out keeps the stored one.
                       const QJsonObject sent = body.value(QStringLiteral("credentials")).toObject();
                       for (auto it = sent.begin(); it != sent.end(); ++it)
                           credentials.insert(it.key(), it.value());
                       // Only the credentials are merged. The rest of the body replaces what was
                       // stored, so an is_active left out of the request is gone afterwards.
                       body.insert(QStringLiteral("credentials"), credentials);
                       m_integrations.insert(code, body);
                       return Answer::json({});
                   });
    cloud.addRoute("POST", ordersPath + QLatin1Char('/'), Access::hub, [this](const Request& request) {
        // For /online-orders/a1/accept this leaves "a1/accept", which splits into the id and the
        // action.
        const QStringList parts = request.path.mid(ordersPath.size() + 1).split(QLatin1Char('/'));
        if (parts.size() != 2)
            return Answer::error(404, QStringLiteral("NOT_FOUND"));
        // Decoded after the split, so that a slash written as %2F inside an id does not count as a
        // separator.
        const QString id = QUrl::fromPercentEncoding(parts.at(0).toUtf8());
        const QString action = parts.at(1);
        auto found = m_orders.find(id);
        if (found == m_orders.end())
            return Answer::error(404, QStringLiteral("ORDER_NOT_FOUND"), QStringLiteral("Sipariş yok"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // Comes before the check for finished orders, so those can be acknowledged too. The
        // sequence number stays, so an acknowledgement does not make the order appear again in a
        // poll.
        if (action == QLatin1String("ack")) {
            m_actions.append({id, action, body});
            found->order.insert(QStringLiteral("acknowledged"), true);
            return Answer::json({});
        }
        const QString status = statusAfter(action);
        if (status.isEmpty())
            return Answer::error(404, QStringLiteral("NOT_FOUND"));
        const QString current = found->order.value(QStringLiteral("status")).toString();
        // These three statuses are final. Between the others no order is enforced: a RECEIVED
        // order may go straight to READY.
        if (current == QLatin1String("DELIVERED") || current == QLatin1String("CANCELLED") ||
            current == QLatin1String("REJECTED"))
            return Answer::error(409, QStringLiteral("ORDER_FINISHED"), QStringLiteral("Sipariş bitti"));
        // Recorded only once the action is accepted, so actionCount() leaves out requests answered
        // with an error.
        m_actions.append({id, action, body});
        found->order.insert(QStringLiteral("status"), status);
        if (body.contains(QStringLiteral("prep_minutes")))
            found->order.insert(QStringLiteral("prepMinutes"), body.value(QStringLiteral("prep_minutes")));
        if (body.contains(QStringLiteral("reason_code")))
            found->order.insert(QStringLiteral("rejectReason"), body.value(QStringLiteral("reason_code")));
        found->seq = ++m_seq;
        return Answer::json({});
    });
}

// Stores the order under its own id, replacing one with the same id, before the broadcast goes
// out. The event carries only the id, so the receiver has to fetch the order itself.
QString TestCloudOnlineOrders::inject(QJsonObject order, bool realtime)
{
    const QString id = order.value(QStringLiteral("id")).toString();
    m_orders.insert(id, Stored{order, ++m_seq});
    if (realtime)
        m_cloud.broadcast(QStringLiteral("online-order"), QJsonObject{{QStringLiteral("id"), id}});
    return id;
}

// Changes the status from the cloud's side: nothing is broadcast or recorded as an action,
// finished orders can be changed too, and an unknown id is ignored. A reader learns of it by
// polling.
void TestCloudOnlineOrders::setStatus(const QString& orderId, const QString& status)
{
    auto found = m_orders.find(orderId);
    if (found == m_orders.end())
        return;
    found->order.insert(QStringLiteral("status"), status);
    found->seq = ++m_seq;
}

// Returns a copy as it stands now, or an empty object for an unknown id.
QJsonObject TestCloudOnlineOrders::order(const QString& orderId) const
{
    return m_orders.value(orderId).order;
}

// Counts over all orders together, not per order.
int TestCloudOnlineOrders::actionCount(const QString& action) const
{
    return int(std::count_if(m_actions.begin(), m_actions.end(),
                             [&action](const Action& sent) { return sent.action == action; }));
}

// A newly received order with a single line, whose total follows from it: unit price 1500 and
// quantity 2 give 3000.
QJsonObject TestCloudOnlineOrders::sampleOrder(const QString& id, qint64 unitPrice, int quantity)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("status"), QStringLiteral("RECEIVED")},
        {QStringLiteral("platform"), QStringLiteral("p1")},
        {QStringLiteral("platformName"), QStringLiteral("Platform One")},
        {QStringLiteral("externalId"), QStringLiteral("EXT-") + id},
        {QStringLiteral("total"), unitPrice * quantity},
        {QStringLiteral("customer"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ayşe")},
                                                 {QStringLiteral("address"), QStringLiteral("Kadıköy")}}},
        {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("externalProductId"), 42},
                                                         {QStringLiteral("name"), QStringLiteral("Lahmacun")},
                                                         {QStringLiteral("quantity"), quantity},
                                                         {QStringLiteral("unitPrice"), unitPrice}}}}};
}
