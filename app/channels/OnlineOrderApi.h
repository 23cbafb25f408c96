#pragma once

// The cloud's online-order calls, each through the one cloud client: the order pages, the
// acknowledgement and the staff actions, the reject reasons and the store state.
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class CloudClient;

struct OnlineOrderPage
{
    QJsonArray orders;
    qint64 lastSeq = 0;
    bool hasMore = false;
};

// The most orders one page asks for.
inline constexpr int onlineOrderPageLimit = 100;

// GET "/online-orders" from `since`; a reply without an "orders" list or a whole "lastSeq" at or
// above `since`, or an order that is not an object, throws FormatError.
QCoro::Task<OnlineOrderPage> fetchOnlineOrderPage(CloudClient& cloud, qint64 since);
// POST "/online-orders/<id>/<action>" with the body.
QCoro::Task<void> postOrderAction(CloudClient& cloud, QString orderId, QString action, QJsonObject body);
// The reasons as (code, label) pairs: the cloud's list, else the built-in codes with no label
// when the call fails or a reason is not two texts.
QCoro::Task<QList<std::pair<QString, QString>>> fetchRejectReasons(CloudClient& cloud);
// GET "/online-orders/store".
QCoro::Task<QJsonObject> fetchStoreStatus(CloudClient& cloud);
// PUT "/online-orders/store" with "busy_minutes" and "open" only when given; the state after it.
QCoro::Task<QJsonObject> updateStoreStatus(CloudClient& cloud,
                                           std::optional<int> busyMinutes,
                                           std::optional<bool> open);
