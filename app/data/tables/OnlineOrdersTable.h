/*
 * Declares the replicated "online_orders" table for orders that carry a platform name and an
 * external code. Selected fields sit in their own columns while unifiedPayloadJson keeps a JSON
 * text beside them, and ticketId can tie the order to a ticket.
 */
#pragma once
#include "data/TableDeclaration.h"

/* ticketId is nullable, so an order can be stored before any ticket exists for it. Customer name,
   address, phone and payment type may also be null and need a check before display. status has no
   default here, unlike the queue tables, so the inserting code must choose the first state. */
#define BREVANO_ONLINE_ORDERS_COLUMNS(X)                                                                     \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(backendOrderId, "backend_order_id", Text, NotNull, NoDefault)                                          \
    X(platform, "platform", Text, NotNull, NoDefault)                                                        \
    X(externalCode, "external_code", Text, NotNull, NoDefault)                                               \
    X(status, "status", Text, NotNull, NoDefault)                                                            \
    X(customerName, "customer_name", Text, Nullable, NoDefault)                                              \
    X(address, "address", Text, Nullable, NoDefault)                                                         \
    X(phoneMasked, "phone_masked", Text, Nullable, NoDefault)                                                \
    X(paymentType, "payment_type", Text, Nullable, NoDefault)                                                \
    X(total, "total", Integer, NotNull, NoDefault)                                                           \
    X(unifiedPayloadJson, "unified_payload_json", Text, NotNull, NoDefault)                                  \
    X(ticketId, "ticket_id", Text, Nullable, NoDefault)                                                      \
    X(receivedAt, "received_at", Integer, NotNull, NoDefault)                                                \
    X(testTag, "test_tag", Text, Nullable, NoDefault)

BREVANO_TABLE(OnlineOrdersTable,
              OnlineOrder,
              OnlineOrdersCompanion,
              "online_orders",
              "id",
              Replicated,
              BREVANO_ONLINE_ORDERS_COLUMNS)
