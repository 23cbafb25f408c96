/*
 * Turns one stored ticket event into a sentence in Turkish or English. describeTicketEvent first
 * maps the stored code to a TicketEventType, then wraps the event's JSON in a Payload and lets a
 * switch build the sentence from the keys that type uses. The Payload absorbs missing or malformed
 * data, so a damaged event still yields a readable line instead of an error. The keys read here
 * must match those written when the event is added, such as "count" in sendToKitchen and
 * "quantity" in correctItem.
 */
#include "pos/TicketEventText.h"

#include "core/money/Quantity.h"
#include "pos/TicketEventType.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The payload read key by key: a value of the wrong type counts as missing.
class Payload
{
public:
    explicit Payload(const std::optional<QString>& json)
    {
        // Text that is not valid JSON, or whose top level is not an object, gives an empty object
        // here. Each key then counts as missing, the same as for an event without a payload.
        if (json)
            m_object = QJsonDocument::fromJson(json->toUtf8()).object();
    }
    [[nodiscard]] qint64 number(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // The fraction is cut off, not rounded: 2.7 becomes 2. The amounts and quantities read
        // this way are whole numbers of small units, so nothing is lost for them.
        return value.isDouble() ? qint64(value.toDouble()) : 0;
    }
    [[nodiscard]] QString text(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
        // A number is accepted where a text is expected, so a name or ticket number stored as 12
        // reads "12" and not as missing.
        if (value.isDouble())
            return QString::number(qint64(value.toDouble()));
        return QStringLiteral("—");
    }
    [[nodiscard]] bool has(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Stricter than "the key exists": an explicit null counts as absent. A value of another
        // unsuitable type still counts as present, and text() then shows the dash for it.
        return !value.isNull() && !value.isUndefined();
    }

private:
    QJsonObject m_object;
};

} // namespace

QString describeTicketEvent(const TicketEvent& event, bool turkish, const MoneyFormatter& money)
{
    const std::optional<TicketEventType> type = enumByCodeOrNull<TicketEventType>(event.type);
    // Leaving before the payload is parsed keeps an event with an unknown code visible in the
    // history under that code.
    if (!type)
        return event.type;
    const Payload payload(event.payloadJson);
    // Both sentences are built before one is picked, so the arguments must be harmless to evaluate
    // for either language. Whole sentences are passed where the word order differs between the
    // two.
    const auto pick = [turkish](const QString& tr, const QString& en) { return turkish ? tr : en; };
    const QString count = QString::number(payload.number("count"));
    // The payload holds thousandths: 1500 stands for 1.5 units. It is read for each known type,
    // but only the gift, void and waste sentences show it; for the others it is simply 0 or
    // unused.
    const QString quantity = Quantity(payload.number("quantity")).toString();
    switch (*type) {
    case TicketEventType::opened:
        return pick(QStringLiteral("Adisyon açıldı"), QStringLiteral("Ticket opened"));
    case TicketEventType::sentToKitchen:
        return pick(QStringLiteral("Mutfağa gönderildi (") + count + QStringLiteral(" kalem)"),
                    QStringLiteral("Sent to kitchen (") + count + QStringLiteral(" items)"));
    case TicketEventType::billRequested:
        return pick(QStringLiteral("Hesap istendi"), QStringLiteral("Bill requested"));
    case TicketEventType::billCancelled:
        return pick(QStringLiteral("Hesap isteği geri alındı"), QStringLiteral("Bill request cancelled"));
    case TicketEventType::payment: {
        const QString amount = money.formatMoney(Money(payload.number("amount")));
        // The presence of "customer" alone decides the wording: with it the amount was charged to
        // an account, without it a payment was taken.
        if (payload.has("customer")) {
            const QString customer = payload.text("customer");
            return pick(amount + QStringLiteral(" cariye aktarıldı (") + customer + QLatin1Char(')'),
                        amount + QStringLiteral(" charged to account (") + customer + QLatin1Char(')'));
        }
        return pick(QStringLiteral("Ödeme alındı: "), QStringLiteral("Payment taken: ")) + amount;
    }
    case TicketEventType::customerSet:
        return pick(QStringLiteral("Cari seçildi: "), QStringLiteral("Account selected: ")) +
               payload.text("customer");
    case TicketEventType::customerCleared:
        return pick(QStringLiteral("Cari kaldırıldı"), QStringLiteral("Account removed"));
    case TicketEventType::tableMoved:
        return pick(QStringLiteral("Masa taşındı: "), QStringLiteral("Table moved: ")) +
               payload.text("from") + QStringLiteral(" → ") + payload.text("to");
    case TicketEventType::mergedInto:
        return pick(payload.text("ticketNo") + QStringLiteral(" adisyonuna birleştirildi"),
                    QStringLiteral("Merged into ticket ") + payload.text("ticketNo"));
    case TicketEventType::mergedFrom:
        return pick(payload.text("ticketNo") + QStringLiteral(" adisyonu birleştirildi"),
                    QStringLiteral("Ticket ") + payload.text("ticketNo") + QStringLiteral(" merged in"));
    case TicketEventType::itemsMovedOut:
        return pick(count + QStringLiteral(" kalem ") + payload.text("to") +
                        QStringLiteral(" masasına taşındı"),
                    count + QStringLiteral(" items moved to table ") + payload.text("to"));
    case TicketEventType::itemsMovedIn:
        return pick(count + QStringLiteral(" kalem ") + payload.text("from") +
                        QStringLiteral(" masasından geldi"),
                    count + QStringLiteral(" items came from table ") + payload.text("from"));
    case TicketEventType::itemVoid:
        return pick(QStringLiteral("İptal: "), QStringLiteral("Void: ")) + quantity;
    case TicketEventType::itemGift:
        return pick(QStringLiteral("İkram: "), QStringLiteral("Complimentary: ")) + quantity;
    case TicketEventType::itemWaste:
        return pick(QStringLiteral("Zayi: "), QStringLiteral("Waste: ")) + quantity;
    case TicketEventType::closed:
        return pick(QStringLiteral("Adisyon kapandı"), QStringLiteral("Ticket closed"));
    case TicketEventType::cancelled:
        // The cancelled type leaves the switch and takes the return below. There is no default
        // case, so a compiler that warns about unhandled enumerators can point here when a type is
        // added; until it gets a case, it would read as a cancelled ticket.
        break;
    }
    return pick(QStringLiteral("Adisyon iptal edildi"), QStringLiteral("Ticket cancelled"));
}
