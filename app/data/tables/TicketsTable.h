/*
 * Declares the replicated "tickets" table, the parent record that ticket items, payments,
 * discounts and events refer to by ticketId. Links to a table, waiter and customer are optional,
 * and delivery details are kept as text in the row. Running totals are stored beside them.
 */
#pragma once
#include "data/TableDeclaration.h"

/* An insert that omits the amounts stores 0 in subtotal, discountTotal, total and paidTotal. The
   list contains no formula, so these hold whatever was last written and do not follow changes in
   items or payments by themselves. guestCount falls back to 1, while status has no default and
   must be chosen when the ticket is opened. closedAt and mergedIntoTicketId are nullable, so a
   ticket can be stored open and unmerged. */
#define BREVANO_TICKETS_COLUMNS(X)                                                                           \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketNo, "ticket_no", Text, NotNull, NoDefault)                                                       \
    X(type, "type", Text, NotNull, NoDefault)                                                                \
    X(tableId, "table_id", Text, Nullable, NoDefault)                                                        \
    X(waiterId, "waiter_id", Text, Nullable, NoDefault)                                                      \
    X(customerId, "customer_id", Text, Nullable, NoDefault)                                                  \
    X(guestCount, "guest_count", Integer, NotNull, DefaultInt(1))                                            \
    X(status, "status", Text, NotNull, NoDefault)                                                            \
    X(openedAt, "opened_at", Integer, NotNull, NoDefault)                                                    \
    X(closedAt, "closed_at", Integer, Nullable, NoDefault)                                                   \
    X(mergedIntoTicketId, "merged_into_ticket_id", Text, Nullable, NoDefault)                                \
    X(note, "note", Text, Nullable, NoDefault)                                                               \
    X(deliveryName, "delivery_name", Text, Nullable, NoDefault)                                              \
    X(deliveryPhone, "delivery_phone", Text, Nullable, NoDefault)                                            \
    X(deliveryAddress, "delivery_address", Text, Nullable, NoDefault)                                        \
    X(testTag, "test_tag", Text, Nullable, NoDefault)                                                        \
    X(subtotal, "subtotal", Integer, NotNull, DefaultInt(0))                                                 \
    X(discountTotal, "discount_total", Integer, NotNull, DefaultInt(0))                                      \
    X(total, "total", Integer, NotNull, DefaultInt(0))                                                       \
    X(paidTotal, "paid_total", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(TicketsTable, Ticket, TicketsCompanion, "tickets", "id", Replicated, BREVANO_TICKETS_COLUMNS)
