/*
 * Checks a delivery order's JSON on entry and then answers from the kept object. fromRow and
 * withPatch both end in fromPayload, so each way of building a message runs the same checks. The
 * lines are parsed there into m_items, while the other getters read m_payload anew on each call,
 * through the same readers that have already accepted it. The free functions hold the status rules
 * and work on the status text alone, apart from the pickup flag.
 */
#include "channels/OnlineOrderMessage.h"

#include "core/errors/FormatError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Marked noreturn because the readers go on to use the value straight after the check, with no
// return of their own on the failing branch.
[[noreturn]] void badMember(const QString& path)
{
    throw FormatError(QStringLiteral("Hatalı sipariş alanı"), path);
}

// Builds paths such as "A1.items[2].quantity" for an order with the id "A1". The getters pass an
// empty parent and would get the bare name.
QString joined(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

// Absent and null give none; any other type than the one asked for is an error.
std::optional<QString> optionalText(const QJsonObject& object, const QString& name, const QString& path)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // An empty text is present, not absent, so the defaults that callers set with value_or do not
    // replace it.
    if (!value.isString())
        badMember(joined(path, name));
    return value.toString();
}

// Fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12. The range test must come
// before the cast, because casting a double that does not fit into qint64 is undefined behaviour.
std::optional<qint64> optionalNumber(const QJsonObject& object, const QString& name, const QString& path)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 1e15)
        badMember(joined(path, name));
    return qint64(std::trunc(value.toDouble()));
}

// An absent or null amount counts as 0, and a negative one is refused. The sign is tested after
// the fraction has been cut.
qint64 amount(const QJsonObject& object, const QString& name, const QString& path)
{
    const qint64 value = optionalNumber(object, name, path).value_or(0);
    if (value < 0)
        badMember(joined(path, name));
    return value;
}

// The empty object for an absent member lets callers read on without a special case: each member
// of it is then absent as well.
QJsonObject optionalObject(const QJsonObject& object, const QString& name, const QString& path)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        badMember(joined(path, name));
    return value.toObject();
}

// An absent list is the same as an empty one, so the loops over it simply do not run.
QJsonArray optionalArray(const QJsonObject& object, const QString& name, const QString& path)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        badMember(joined(path, name));
    return value.toArray();
}

// Never throws: a number becomes its text, so 12345 gives "12345", and null, absent, list or
// object gives an empty text. Seventeen significant digits are enough to tell any two doubles
// apart.
QString textForm(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

// The path serves only the error texts. The first bad member throws, so no half-read line is
// returned.
OnlineOrderItem OnlineOrderItem::fromJson(const QJsonObject& object, const QString& path)
{
    OnlineOrderItem item;
    // The one member of a line that may come as a number as well as a text, hence textForm instead
    // of optionalText.
    item.externalProductId = textForm(object.value(QStringLiteral("externalProductId")));
    item.name = optionalText(object, QStringLiteral("name"), path).value_or(QString());
    // A line is a whole number of portions: a fraction or a negative count is a broken order,
    // not something to round into the till.
    const QJsonValue quantity = object.value(QStringLiteral("quantity"));
    // With no quantity given, the default of 1 from the struct stays.
    if (!quantity.isUndefined() && !quantity.isNull()) {
        // A non-number becomes -1 so that the range test below refuses it as well: the text "2"
        // fails, as do 0, 2.5 and 10000, while 1 to 9999 pass.
        const double count = quantity.isDouble() ? quantity.toDouble() : -1;
        if (count < 1 || count > 9999 || std::trunc(count) != count)
            badMember(joined(path, QStringLiteral("quantity")));
        item.quantity = qint64(count);
    }
    item.unitPrice = amount(object, QStringLiteral("unitPrice"), path);
    item.total = amount(object, QStringLiteral("total"), path);
    item.note = optionalText(object, QStringLiteral("note"), path);
    item.productId = optionalText(object, QStringLiteral("productId"), path);
    item.productName = optionalText(object, QStringLiteral("productName"), path);
    const QJsonArray options = optionalArray(object, QStringLiteral("options"), path);
    for (qsizetype i = 0; i < options.size(); ++i) {
        // For the third option of the line at "A1.items[0]" this is "A1.items[0].options[2]".
        const QString optionPath = joined(path, QStringLiteral("options[%1]").arg(i));
        if (!options.at(i).isObject())
            badMember(optionPath);
        const QJsonObject option = options.at(i).toObject();
        // A missing option name becomes an empty text and a missing price 0, but a negative price
        // refuses the whole order.
        item.options.append({optionalText(option, QStringLiteral("name"), optionPath).value_or(QString()),
                             amount(option, QStringLiteral("price"), optionPath)});
    }
    return item;
}

// The words cannot be derived from the status by changing case: CANCELLED gives "cancel". The
// match is exact, and RECEIVED or an unknown status gives none.
std::optional<QString> actionWordFor(const QString& status)
{
    if (status == onlineStatus::accepted)
        return QStringLiteral("accept");
    if (status == onlineStatus::rejected)
        return QStringLiteral("reject");
    if (status == onlineStatus::ready)
        return QStringLiteral("ready");
    if (status == onlineStatus::handedToCourier)
        return QStringLiteral("handed-to-courier");
    if (status == onlineStatus::delivered)
        return QStringLiteral("delivered");
    if (status == onlineStatus::cancelled)
        return QStringLiteral("cancel");
    return std::nullopt;
}

// From ACCEPTED a delivery gets READY, HANDED_TO_COURIER, DELIVERED, CANCELLED, and a pickup the
// same without the courier. RECEIVED offers only the two answers to a new order. A finished or
// unknown status gives an empty list.
QStringList nextOrderStatuses(const QString& status, bool pickup)
{
    using namespace onlineStatus;
    QStringList next;
    if (status == received)
        return {accepted, rejected};
    if (status == accepted)
        next.append(ready);
    // READY shares this branch with ACCEPTED, so an order can skip READY and go straight to the
    // courier or to delivered.
    if (status == accepted || status == ready) {
        if (!pickup)
            next.append(handedToCourier);
        next.append({delivered, cancelled});
    } else if (status == handedToCourier) {
        next.append({delivered, cancelled});
    }
    return next;
}

// DELIVERED is not included, although such an order was accepted earlier; isFinishedStatus covers
// it. RECEIVED and unknown statuses are in neither group.
bool isAcceptedStatus(const QString& status)
{
    return status == onlineStatus::accepted || status == onlineStatus::ready ||
           status == onlineStatus::handedToCourier;
}

bool isFinishedStatus(const QString& status)
{
    return status == onlineStatus::delivered || status == onlineStatus::cancelled ||
           status == onlineStatus::rejected;
}

// fetchRejectReasons gives these codes in this order when it cannot use the cloud's list.
QStringList builtInRejectReasons()
{
    return {QStringLiteral("TOO_BUSY"), QStringLiteral("OUT_OF_STOCK"), QStringLiteral("CLOSED"),
            QStringLiteral("OUT_OF_AREA"), QStringLiteral("OTHER")};
}

// Checks everything before the message takes the payload over, so a throw leaves no partly filled
// message behind.
OnlineOrderMessage OnlineOrderMessage::fromPayload(QJsonObject payload,
                                                   std::optional<QString> ticketId,
                                                   int pendingActionCount)
{
    const QJsonValue id = payload.value(QStringLiteral("id"));
    // Comes first because the id starts the path of all later errors. Trimming is only for the
    // emptiness test; the id itself keeps its spaces. A length of 200 still passes.
    if (!id.isString() || id.toString().trimmed().isEmpty() || id.toString().size() > 200)
        badMember(QStringLiteral("id"));
    const QString path = id.toString();
    // Every reader once, so a wrong type fails here and never later on a screen.
    for (const char* key : {"status", "externalId", "platform", "platformName", "paymentType", "deliveryType",
                            "note", "rejectReason", "platformError"})
        optionalText(payload, QString::fromLatin1(key), path);
    // The results are dropped on purpose, as the call matters only for its throw. Unlike the
    // amounts below, these two may be negative.
    for (const char* key : {"placedAt", "prepMinutes"})
        optionalNumber(payload, QString::fromLatin1(key), path);
    for (const char* key : {"total", "subtotal", "discount", "deliveryFee"})
        amount(payload, QString::fromLatin1(key), path);
    // A customer that is neither absent, null nor an object throws here, which is why the customer
    // getters can call toObject without a check.
    const QJsonObject customer = optionalObject(payload, QStringLiteral("customer"), path);
    for (const char* key : {"name", "phone", "address", "note"})
        optionalText(customer, QString::fromLatin1(key), joined(path, QStringLiteral("customer")));

    OnlineOrderMessage message;
    const QJsonArray items = optionalArray(payload, QStringLiteral("items"), path);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString itemPath = joined(path, QStringLiteral("items[%1]").arg(i));
        if (!items.at(i).isObject())
            badMember(itemPath);
        message.m_items.append(OnlineOrderItem::fromJson(items.at(i).toObject(), itemPath));
    }
    // Has to stay after the last read of payload, since the move empties it.
    message.m_payload = std::move(payload);
    message.m_ticketId = std::move(ticketId);
    message.m_pendingActionCount = pendingActionCount;
    return message;
}

// Broken JSON and valid JSON that is not an object both throw with the row's id, as there is no
// order id to name yet. The ticket id comes from the row and the count from the caller, not from
// the stored JSON.
OnlineOrderMessage OnlineOrderMessage::fromRow(const OnlineOrder& row, int pendingActionCount)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.unifiedPayloadJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatError(QStringLiteral("Hatalı sipariş kaydı"), row.id);
    return fromPayload(document.object(), row.ticketId, pendingActionCount);
}

// The merge replaces top-level keys whole: a patch of {"customer": {"name": "X"}} drops the old
// phone and address. The result goes through all checks again and may throw, while this message
// stays as it was. Ticket id and pending count carry over.
OnlineOrderMessage OnlineOrderMessage::withPatch(const QJsonObject& patch) const
{
    QJsonObject payload = m_payload;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        payload.insert(it.key(), it.value());
    return fromPayload(std::move(payload), m_ticketId, m_pendingActionCount);
}

QString OnlineOrderMessage::id() const { return m_payload.value(QStringLiteral("id")).toString(); }

// An order without a status counts as newly received, so nextOrderStatuses offers accept and
// reject for it.
QString OnlineOrderMessage::status() const
{
    return optionalText(m_payload, QStringLiteral("status"), {}).value_or(onlineStatus::received);
}

QString OnlineOrderMessage::platform() const
{
    return optionalText(m_payload, QStringLiteral("platform"), {}).value_or(QString());
}

// Falls back to the platform code, which may itself be empty.
QString OnlineOrderMessage::platformName() const
{
    return optionalText(m_payload, QStringLiteral("platformName"), {}).value_or(platform());
}

QString OnlineOrderMessage::externalId() const
{
    return optionalText(m_payload, QStringLiteral("externalId"), {}).value_or(QString());
}

std::optional<qint64> OnlineOrderMessage::placedAt() const
{
    return optionalNumber(m_payload, QStringLiteral("placedAt"), {});
}

// The figure the cloud sent, or 0 without one; it is not summed from the lines.
qint64 OnlineOrderMessage::total() const { return amount(m_payload, QStringLiteral("total"), {}); }

qint64 OnlineOrderMessage::subtotal() const { return amount(m_payload, QStringLiteral("subtotal"), {}); }

qint64 OnlineOrderMessage::discount() const { return amount(m_payload, QStringLiteral("discount"), {}); }

qint64 OnlineOrderMessage::deliveryFee() const
{
    return amount(m_payload, QStringLiteral("deliveryFee"), {});
}

QString OnlineOrderMessage::paymentType() const
{
    return optionalText(m_payload, QStringLiteral("paymentType"), {}).value_or(QStringLiteral("ONLINE"));
}

// Anything but exactly "PICKUP", an absent type included, counts as a delivery.
bool OnlineOrderMessage::isPickup() const
{
    return m_payload.value(QStringLiteral("deliveryType")).toString() == QLatin1String("PICKUP");
}

std::optional<QString> OnlineOrderMessage::note() const
{
    return optionalText(m_payload, QStringLiteral("note"), {});
}

std::optional<qint64> OnlineOrderMessage::prepMinutes() const
{
    return optionalNumber(m_payload, QStringLiteral("prepMinutes"), {});
}

std::optional<QString> OnlineOrderMessage::rejectReason() const
{
    return optionalText(m_payload, QStringLiteral("rejectReason"), {});
}

std::optional<QString> OnlineOrderMessage::platformError() const
{
    return optionalText(m_payload, QStringLiteral("platformError"), {});
}

// fromPayload does not check this flag or "acknowledged": a value of another type reads as false
// instead of refusing the order.
bool OnlineOrderMessage::isTest() const
{
    const QJsonValue value = m_payload.value(QStringLiteral("isTest"));
    return value.isBool() && value.toBool();
}

bool OnlineOrderMessage::isAcknowledged() const
{
    const QJsonValue value = m_payload.value(QStringLiteral("acknowledged"));
    return value.isBool() && value.toBool();
}

// Without a customer, toObject gives an empty object and the result is none. The same holds for
// the other customer getters.
std::optional<QString> OnlineOrderMessage::customerName() const
{
    return optionalText(m_payload.value(QStringLiteral("customer")).toObject(), QStringLiteral("name"), {});
}

std::optional<QString> OnlineOrderMessage::customerPhone() const
{
    return optionalText(m_payload.value(QStringLiteral("customer")).toObject(), QStringLiteral("phone"), {});
}

std::optional<QString> OnlineOrderMessage::customerAddress() const
{
    return optionalText(m_payload.value(QStringLiteral("customer")).toObject(), QStringLiteral("address"),
                        {});
}

// The note inside "customer", separate from the order's own note that note() reads.
std::optional<QString> OnlineOrderMessage::customerNote() const
{
    return optionalText(m_payload.value(QStringLiteral("customer")).toObject(), QStringLiteral("note"), {});
}
