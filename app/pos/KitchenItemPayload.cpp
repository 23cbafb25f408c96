/*
 * Copies one ticket line into a payload and writes that as JSON. kitchenItemPayload fills the
 * fields from the line and the snapshot; appendJson adds the object to the end of the caller's
 * buffer, leaving what is already there, and toJson wraps it for a single object.
 */
#include "pos/KitchenItemPayload.h"

#include "data/JsonText.h"
#include "pos/TicketSnapshot.h"

namespace {

void appendOptionalString(QByteArray& out, const std::optional<QString>& text)
{
    // A missing text becomes null, so the key is there either way and an empty string stays
    // distinct from no text.
    if (text)
        appendJsonString(out, *text);
    else
        out.append("null");
}

} // namespace

void KitchenItemPayload::appendJson(QByteArray& out) const
{
    out.append("{\"productId\":");
    appendJsonString(out, productId);
    out.append(",\"name\":");
    appendJsonString(out, name);
    out.append(",\"portion\":");
    appendOptionalString(out, portion);
    out.append(",\"quantity\":");
    // Written as a whole number of thousandths: 1.5 units become 1500.
    out.append(QByteArray::number(quantity.milli()));
    out.append(",\"note\":");
    appendOptionalString(out, note);
    out.append(",\"modifiers\":[");
    for (qsizetype i = 0; i < modifiers.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendJsonString(out, modifiers[i]);
    }
    out.append(']');
    if (cancelled)
        out.append(",\"cancelled\":true");
    out.append('}');
}

QByteArray KitchenItemPayload::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

KitchenItemPayload kitchenItemPayload(const TicketSnapshot& snapshot,
                                      const TicketItem& line,
                                      Quantity quantity,
                                      bool cancelled)
{
    KitchenItemPayload payload;
    payload.productId = line.productId;
    payload.name = line.productNameSnapshot;
    payload.portion = line.portionNameSnapshot;
    payload.quantity = quantity;
    payload.note = line.note;
    // A line without modifiers yields an empty list, written as [].
    for (const TicketItemModifier& modifier : snapshot.modifiersByItem.value(line.id))
        payload.modifiers.append(modifier.nameSnapshot);
    payload.cancelled = cancelled;
    return payload;
}
