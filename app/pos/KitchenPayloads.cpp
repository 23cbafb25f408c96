/*
 * Builds a payload from the names stored on the ticket line and its modifiers, without looking up
 * the product.
 */
#include "pos/KitchenPayloads.h"

#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/TicketSnapshot.h"

KitchenItemPayload kitchenItemPayload(const TicketSnapshot& snapshot,
                                      const TicketItem& line,
                                      Quantity quantity,
                                      bool cancelled)
{
    KitchenItemPayload payload;
    payload.productId = line.productId;
    payload.name = line.productNameSnapshot;
    payload.portion = line.portionNameSnapshot;
    // A plain number of thousandths, so 2 units become 2000; it comes from the argument, not from
    // the line, because a void may take off only part.
    payload.quantity = quantity.milli();
    payload.note = line.note;
    for (const TicketItemModifier& modifier : snapshot.modifiersByItem.value(line.id))
        payload.modifiers.append(modifier.nameSnapshot);
    payload.cancelled = cancelled;
    return payload;
}
