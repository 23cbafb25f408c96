/*
 * Writes the record of a closed day as JSON and reads it back. toJson() streams the members in a
 * fixed order, while fromJson() looks each one up by key and hands it to the shared `reader` with
 * a path such as "adjustments.VOID.count". Lists stored as arrays keep their order, but a parsed
 * JSON object yields its keys sorted, so the order lists restore the order of adjustments, cash
 * and channels. zReportOf() is the way in from a stored work period.
 */
#include "reports/ZReport.h"

#include "core/json/JsonDocumentReader.h"
#include "core/json/JsonWriter.h"
#include "core/json/RecordReader.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const RecordReader reader(QStringLiteral("Hatalı Z raporu kaydı"));
const QString noNameMark = QStringLiteral("—");
// Sorted keys would give GIFT, VOID, WASTE; orderedKeys() uses this list to put VOID first again.
const QStringList adjustmentOrder{QStringLiteral("VOID"), QStringLiteral("GIFT"), QStringLiteral("WASTE")};
const QStringList cashOrder{
    QStringLiteral("opening"), QStringLiteral("sales"),      QStringLiteral("collections"),
    QStringLiteral("in"),      QStringLiteral("out"),        QStringLiteral("expected"),
    QStringLiteral("counted"), QStringLiteral("difference"), QStringLiteral("foreignStore")};
// Also acts as a filter: fromJson() reads these four channels and ignores a channel under any
// other name.
const QStringList channelCodeOrder{QStringLiteral("dineIn"), QStringLiteral("takeaway"),
                                   QStringLiteral("delivery"), QStringLiteral("online")};

// An empty `path` stands for the top level: "revenue" stays as it is, while the same key inside
// `late` becomes "late.revenue".
qint64 number(const QJsonObject& object, const QString& key, const QString& path)
{
    return reader.number(object.value(key), path.isEmpty() ? key : path + QLatin1Char('.') + key);
}

QString text(const QJsonObject& object, const QString& key, const QString& path, const QString& fallback)
{
    return reader.text(object.value(key), path.isEmpty() ? key : path + QLatin1Char('.') + key, fallback);
}

// The keys of `object`, those of `preferred` first in that order, the others by code.
QStringList orderedKeys(const QJsonObject& object, const QStringList& preferred)
{
    // With adjustmentOrder, an object holding COMP, GIFT and VOID gives VOID, GIFT, COMP. WASTE is
    // absent and so left out, and the unknown COMP is kept rather than lost.
    QStringList keys;
    for (const QString& key : preferred) {
        if (object.contains(key))
            keys.append(key);
    }
    // keys() returns them sorted, which gives the remaining ones their order by code.
    for (const QString& key : object.keys()) {
        if (!preferred.contains(key))
            keys.append(key);
    }
    return keys;
}

// The elements of an array member, each required to be an object.
template <typename Read> void forEachObject(const QJsonObject& object, const QString& key, Read&& read)
{
    // The path passed along is the array's key without an index, the same for each element.
    for (const QJsonValue& element : reader.array(object.value(key), key))
        read(reader.object(element, key));
}

} // namespace

// No value means either that the key is absent or that it was stored as null; hasCashKey() tells
// the two apart.
std::optional<qint64> ZReport::cashValue(const QString& key) const
{
    for (const auto& [k, v] : cash) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

bool ZReport::hasCashKey(const QString& key) const
{
    return std::any_of(cash.begin(), cash.end(), [&key](const auto& entry) { return entry.first == key; });
}

// Each member is written by hand, so a new field needs a line here and a matching one in
// fromJson(). Without both, it is lost once the record has been stored and read back.
QByteArray ZReport::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key(QStringLiteral("zNo")).value(zNo);
    w.key(QStringLiteral("from")).value(from);
    w.key(QStringLiteral("to")).value(to);
    w.key(QStringLiteral("openedBy")).value(openedBy);
    w.key(QStringLiteral("closedBy")).value(closedBy);
    w.key(QStringLiteral("revenue")).value(revenue);
    w.key(QStringLiteral("tickets")).value(tickets);
    w.key(QStringLiteral("guests")).value(guests);
    w.key(QStringLiteral("average")).value(average);
    w.key(QStringLiteral("discount")).value(discount);
    w.key(QStringLiteral("gift")).value(gift);
    w.key(QStringLiteral("payments")).beginArray();
    for (const Payment& p : payments) {
        w.beginObject();
        w.key(QStringLiteral("name")).value(p.name);
        w.key(QStringLiteral("kind")).value(p.kind);
        w.key(QStringLiteral("amount")).value(p.amount);
        w.endObject();
    }
    w.endArray();
    w.key(QStringLiteral("collections")).beginArray();
    for (const Collection& c : collections) {
        w.beginObject();
        w.key(QStringLiteral("name")).value(c.name);
        w.key(QStringLiteral("amount")).value(c.amount);
        w.endObject();
    }
    w.endArray();
    // An object keyed by kind, so each kind may occur only once in the list: a repeated key would
    // leave a single entry after parsing.
    w.key(QStringLiteral("adjustments")).beginObject();
    for (const Adjustment& a : adjustments) {
        w.key(a.kind).beginObject();
        w.key(QStringLiteral("count")).value(a.count);
        w.key(QStringLiteral("amount")).value(a.amount);
        w.endObject();
    }
    w.endObject();
    w.key(QStringLiteral("cash")).beginObject();
    // The key is written even when its value is none, so hasCashKey() still finds it after reading
    // back.
    for (const auto& [key, value] : cash)
        w.key(key).value(value);
    w.endObject();
    w.key(QStringLiteral("movements")).beginArray();
    for (const Movement& m : movements) {
        w.beginObject();
        w.key(QStringLiteral("type")).value(m.type);
        w.key(QStringLiteral("amount")).value(m.amount);
        w.key(QStringLiteral("reason")).value(m.reason);
        w.endObject();
    }
    w.endArray();
    // Keyed by channel name, so the order written here does not survive parsing; fromJson()
    // restores it from channelCodeOrder.
    w.key(QStringLiteral("channels")).beginObject();
    for (const Channel& c : channels) {
        w.key(c.name).beginObject();
        w.key(QStringLiteral("tickets")).value(c.tickets);
        w.key(QStringLiteral("revenue")).value(c.revenue);
        w.endObject();
    }
    w.endObject();
    w.key(QStringLiteral("platforms")).beginArray();
    for (const Platform& p : platforms) {
        w.beginObject();
        w.key(QStringLiteral("name")).value(p.name);
        w.key(QStringLiteral("received")).value(p.received);
        w.key(QStringLiteral("refused")).value(p.refused);
        w.key(QStringLiteral("tickets")).value(p.tickets);
        w.key(QStringLiteral("revenue")).value(p.revenue);
        w.endObject();
    }
    w.endArray();
    w.key(QStringLiteral("foreignCash")).beginObject();
    for (const auto& [code, amount] : foreignCash)
        w.key(code).value(amount);
    w.endObject();
    // Left out when all four figures are 0. fromJson() reads the missing member as zeros, so the
    // record still compares equal after a round trip.
    if (!late.isEmpty()) {
        w.key(QStringLiteral("late")).beginObject();
        w.key(QStringLiteral("tickets")).value(late.tickets);
        w.key(QStringLiteral("revenue")).value(late.revenue);
        w.key(QStringLiteral("payments")).value(late.payments);
        w.key(QStringLiteral("collections")).value(late.collections);
        w.endObject();
    }
    // An empty map is written as {} and stays distinct from none. As SummaryRange::lateAfter, an
    // empty map lets in late rows of every node, while none lets in no late rows at all.
    if (received) {
        w.key(QStringLiteral("received")).beginObject();
        for (auto it = received->constBegin(); it != received->constEnd(); ++it)
            w.key(it.key()).value(it.value());
        w.endObject();
    }
    w.endObject();
    return w.take();
}

ZReport ZReport::fromJson(const QJsonObject& object)
{
    const QString top;
    ZReport r;
    r.zNo = number(object, QStringLiteral("zNo"), top);
    r.from = number(object, QStringLiteral("from"), top);
    r.to = number(object, QStringLiteral("to"), top);
    r.openedBy = text(object, QStringLiteral("openedBy"), top, noNameMark);
    r.closedBy = text(object, QStringLiteral("closedBy"), top, noNameMark);
    r.revenue = number(object, QStringLiteral("revenue"), top);
    r.tickets = number(object, QStringLiteral("tickets"), top);
    r.guests = number(object, QStringLiteral("guests"), top);
    r.average = number(object, QStringLiteral("average"), top);
    r.discount = number(object, QStringLiteral("discount"), top);
    r.gift = number(object, QStringLiteral("gift"), top);

    const QString payments = QStringLiteral("payments");
    forEachObject(object, payments, [&](const QJsonObject& p) {
        // The braces fill Payment by position, so this order must follow the struct's fields. Name
        // and kind are both strings, and swapping them would still compile.
        r.payments.append({text(p, QStringLiteral("name"), payments, noNameMark),
                           text(p, QStringLiteral("kind"), payments, QString()),
                           number(p, QStringLiteral("amount"), payments)});
    });
    const QString collections = QStringLiteral("collections");
    forEachObject(object, collections, [&](const QJsonObject& c) {
        r.collections.append({text(c, QStringLiteral("name"), collections, noNameMark),
                              number(c, QStringLiteral("amount"), collections)});
    });

    const QJsonObject adjustments =
        reader.object(object.value(QStringLiteral("adjustments")), QStringLiteral("adjustments"));
    // Unknown kinds are kept, after the known ones.
    for (const QString& kind : orderedKeys(adjustments, adjustmentOrder)) {
        const QString path = QStringLiteral("adjustments.") + kind;
        const QJsonObject a = reader.object(adjustments.value(kind), path);
        r.adjustments.append(
            {kind, number(a, QStringLiteral("count"), path), number(a, QStringLiteral("amount"), path)});
    }

    const QJsonObject cash = reader.object(object.value(QStringLiteral("cash")), QStringLiteral("cash"));
    for (const QString& key : orderedKeys(cash, cashOrder)) {
        const QJsonValue value = cash.value(key);
        // Null is tested before the number is read because it must not turn into 0: {"counted":
        // null} keeps the key without a value, {"counted": 0} keeps it with the value 0.
        r.cash.append({key, value.isNull() ? std::nullopt
                                           : std::optional<qint64>(
                                                 reader.number(value, QStringLiteral("cash.") + key))});
    }

    const QString movements = QStringLiteral("movements");
    forEachObject(object, movements, [&](const QJsonObject& m) {
        const QString reason = text(m, QStringLiteral("reason"), movements, QString());
        // text() gives an empty string for a missing reason as well as for a stored "", so the raw
        // value decides: missing or null becomes none, while "" stays an empty reason.
        const QJsonValue stored = m.value(QStringLiteral("reason"));
        r.movements.append(
            {text(m, QStringLiteral("type"), movements, QString()),
             number(m, QStringLiteral("amount"), movements),
             stored.isUndefined() || stored.isNull() ? std::nullopt : std::optional<QString>(reason)});
    });

    const QJsonObject channels =
        reader.object(object.value(QStringLiteral("channels")), QStringLiteral("channels"));
    // Walks the fixed list instead of the object, whose sorted keys would give delivery, dineIn,
    // online, takeaway. A channel that was not stored gets no entry, rather than one with zeros.
    for (const QString& name : channelCodeOrder) {
        if (!channels.contains(name))
            continue;
        const QString path = QStringLiteral("channels.") + name;
        const QJsonObject c = reader.object(channels.value(name), path);
        r.channels.append(
            {name, number(c, QStringLiteral("tickets"), path), number(c, QStringLiteral("revenue"), path)});
    }

    const QString platforms = QStringLiteral("platforms");
    forEachObject(object, platforms, [&](const QJsonObject& p) {
        // Filled by position with four integers in a row, so a changed field order in Platform
        // would mix up the figures without a compile error.
        r.platforms.append({text(p, QStringLiteral("name"), platforms, noNameMark),
                            number(p, QStringLiteral("received"), platforms),
                            number(p, QStringLiteral("refused"), platforms),
                            number(p, QStringLiteral("tickets"), platforms),
                            number(p, QStringLiteral("revenue"), platforms)});
    });

    const QJsonObject foreign =
        reader.object(object.value(QStringLiteral("foreignCash")), QStringLiteral("foreignCash"));
    // Iteration follows the sorted keys, which yields the order by currency code: EUR before USD.
    for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it)
        r.foreignCash.append(
            {it.key(), reader.number(it.value(), QStringLiteral("foreignCash.") + it.key())});

    const QString lateKey = QStringLiteral("late");
    // Often absent, since toJson() writes it only for a day with late rows; isEmpty() then holds
    // for the result.
    const QJsonObject late = reader.object(object.value(lateKey), lateKey);
    r.late = {number(late, QStringLiteral("tickets"), lateKey),
              number(late, QStringLiteral("revenue"), lateKey),
              number(late, QStringLiteral("payments"), lateKey),
              number(late, QStringLiteral("collections"), lateKey)};

    const QJsonValue marks = object.value(QStringLiteral("received"));
    if (!marks.isUndefined() && !marks.isNull()) {
        const QJsonObject received = reader.object(marks, QStringLiteral("received"));
        // Creates the map before the loop, so a stored {} gives an empty map and not none. The
        // insert below also needs it, as an empty optional must not be dereferenced.
        r.received.emplace();
        for (auto it = received.constBegin(); it != received.constEnd(); ++it)
            r.received->insert(it.key(), reader.text(it.value(), QStringLiteral("received.") + it.key()));
    }
    return r;
}

std::optional<ZReport> zReportOf(const WorkPeriod& period)
{
    // The missing JSON alone marks the period as open; no other field is consulted.
    if (!period.totalsJson)
        return std::nullopt;
    return ZReport::fromJson(readJsonObject(period.totalsJson->toUtf8()));
}
