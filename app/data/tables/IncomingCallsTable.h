/*
 * Declares the replicated table of incoming calls, with links to a customer and a ticket where
 * they exist.
 */
#pragma once
#include "data/TableDeclaration.h"

/* Only the phone and received_at are required here, so a call can be stored before anyone is
   matched or has handled it. A version 4 file gains test_tag as an added column, and its older
   rows then hold null there. The index on received_at serves reads by time. */
#define BREVANO_INCOMING_CALLS_COLUMNS(X)                                                                    \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(phone, "phone", Text, NotNull, NoDefault)                                                              \
    X(customerId, "customer_id", Text, Nullable, NoDefault)                                                  \
    X(receivedAt, "received_at", Integer, NotNull, NoDefault)                                                \
    X(sourceName, "source_name", Text, Nullable, NoDefault)                                                  \
    X(ticketId, "ticket_id", Text, Nullable, NoDefault)                                                      \
    X(handledAt, "handled_at", Integer, Nullable, NoDefault)                                                 \
    X(testTag, "test_tag", Text, Nullable, NoDefault)

BREVANO_TABLE(IncomingCallsTable,
              IncomingCall,
              IncomingCallsCompanion,
              "incoming_calls",
              "id",
              Replicated,
              BREVANO_INCOMING_CALLS_COLUMNS)
