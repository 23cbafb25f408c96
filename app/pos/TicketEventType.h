/*
 * Defines the kinds of ticket history entry and the table that ties each one to its strings. The
 * operations pass an enumerator to addEvent, and describeTicketEvent turns a stored code back into
 * one, so both directions depend on the entries below.
 */
#pragma once

// The entries of a ticket's history (`ticket_events.type`).
#include "core/enums/EnumCodes.h"

#include <array>

enum class TicketEventType
{
    opened,
    sentToKitchen,
    billRequested,
    billCancelled,
    payment,
    closed,
    cancelled,
    customerSet,
    customerCleared,
    tableMoved,
    itemsMovedOut,
    itemsMovedIn,
    mergedInto,
    mergedFrom,
    itemGift,
    itemVoid,
    itemWaste
};

// Changing a code string cuts the link to rows already stored with the old one:
// describeTicketEvent would no longer recognise them and would show the bare code.
template <> struct EnumInfo<TicketEventType>
{
    static constexpr const char* typeName = "TicketEventType";
    // The size must be raised together with the enum. One entry too many does not compile, but one
    // too few does: the last element is then zero-filled, with null strings and the value of the
    // first enumerator.
    static constexpr std::array<EnumEntry<TicketEventType>, 17> entries{{
        {TicketEventType::opened, "opened", "OPENED"},
        {TicketEventType::sentToKitchen, "sentToKitchen", "SENT_TO_KITCHEN"},
        {TicketEventType::billRequested, "billRequested", "BILL_REQUESTED"},
        {TicketEventType::billCancelled, "billCancelled", "BILL_CANCELLED"},
        {TicketEventType::payment, "payment", "PAYMENT"},
        {TicketEventType::closed, "closed", "CLOSED"},
        {TicketEventType::cancelled, "cancelled", "CANCELLED"},
        {TicketEventType::customerSet, "customerSet", "CUSTOMER_SET"},
        {TicketEventType::customerCleared, "customerCleared", "CUSTOMER_CLEARED"},
        {TicketEventType::tableMoved, "tableMoved", "TABLE_MOVED"},
        {TicketEventType::itemsMovedOut, "itemsMovedOut", "ITEMS_MOVED_OUT"},
        {TicketEventType::itemsMovedIn, "itemsMovedIn", "ITEMS_MOVED_IN"},
        {TicketEventType::mergedInto, "mergedInto", "MERGED_INTO"},
        {TicketEventType::mergedFrom, "mergedFrom", "MERGED_FROM"},
        {TicketEventType::itemGift, "itemGift", "ITEM_GIFT"},
        {TicketEventType::itemVoid, "itemVoid", "ITEM_VOID"},
        {TicketEventType::itemWaste, "itemWaste", "ITEM_WASTE"},
    }};
};
