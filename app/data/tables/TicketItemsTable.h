/*
 * Declares the replicated "ticket_items" table, the lines of a ticket. Each line points at its
 * product and optional portion but also keeps the names, unit price and rate it was sold with.
 * Separate columns follow its kind, its kitchen state and the details of a void.
 */
#pragma once
#include "data/TableDeclaration.h"

/* The name snapshots, unitPrice and kdvRateBp let a line be shown and priced without reading the
   current product, so a later price change does not alter it. portionId and portionNameSnapshot
   are both nullable and should be filled or left null together. A line inserted without kind and
   kitchenStatus is "NORMAL" and "NEW", and sentAt can stay null. voidReason and voidApprovedBy are
   nullable because most lines have neither when created. */
#define BREVANO_TICKET_ITEMS_COLUMNS(X)                                                                      \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketId, "ticket_id", Text, NotNull, NoDefault)                                                       \
    X(productId, "product_id", Text, NotNull, NoDefault)                                                     \
    X(portionId, "portion_id", Text, Nullable, NoDefault)                                                    \
    X(productNameSnapshot, "product_name_snapshot", Text, NotNull, NoDefault)                                \
    X(portionNameSnapshot, "portion_name_snapshot", Text, Nullable, NoDefault)                               \
    X(unitPrice, "unit_price", Integer, NotNull, NoDefault)                                                  \
    X(quantity, "quantity", Integer, NotNull, NoDefault)                                                     \
    X(kdvRateBp, "kdv_rate_bp", Integer, NotNull, NoDefault)                                                 \
    X(kind, "kind", Text, NotNull, DefaultText("NORMAL"))                                                    \
    X(kitchenStatus, "kitchen_status", Text, NotNull, DefaultText("NEW"))                                    \
    X(note, "note", Text, Nullable, NoDefault)                                                               \
    X(seatNo, "seat_no", Integer, Nullable, NoDefault)                                                       \
    X(course, "course", Integer, Nullable, NoDefault)                                                        \
    X(sentAt, "sent_at", Integer, Nullable, NoDefault)                                                       \
    X(createdBy, "created_by", Text, NotNull, NoDefault)                                                     \
    X(voidReason, "void_reason", Text, Nullable, NoDefault)                                                  \
    X(voidApprovedBy, "void_approved_by", Text, Nullable, NoDefault)                                         \
    X(sourceItemId, "source_item_id", Text, Nullable, NoDefault)

BREVANO_TABLE(TicketItemsTable,
              TicketItem,
              TicketItemsCompanion,
              "ticket_items",
              "id",
              Replicated,
              BREVANO_TICKET_ITEMS_COLUMNS)
