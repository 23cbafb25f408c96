/*
 * Declares the local "pending_order_actions" table, a queue whose entries point at an online order
 * by onlineOrderId.
 */
#pragma once
#include "data/TableDeclaration.h"

// Local to the main register: its queue of order actions still to reach the cloud server.
#define BREVANO_PENDING_ORDER_ACTIONS_COLUMNS(X)                                                             \
    X(id, "id", Text, NotNull, NoDefault)                                                                    \
    X(onlineOrderId, "online_order_id", Text, NotNull, NoDefault)                                            \
    X(action, "action", Text, NotNull, NoDefault)                                                            \
    X(payloadJson, "payload_json", Text, Nullable, NoDefault)                                                \
    X(status, "status", Text, NotNull, DefaultText("PENDING"))                                               \
    X(createdAt, "created_at", Integer, NotNull, NoDefault)

// The column list includes its own id because it takes no envelope. A new action starts as
// "PENDING"; payloadJson may be null, so an action can be queued without extra data. createdAt has
// no default and must come from the code that queues it.
BREVANO_TABLE(PendingOrderActionsTable,
              PendingOrderAction,
              PendingOrderActionsCompanion,
              "pending_order_actions",
              "id",
              Local,
              BREVANO_PENDING_ORDER_ACTIONS_COLUMNS)
