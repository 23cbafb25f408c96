/*
 * Declares the replicated "reservations" table, which books a number of guests under a customer
 * name from a start time.
 */
#pragma once

#include "data/TableDeclaration.h"

/* tableId is nullable, so a booking can be taken before a table is chosen. An insert with only
   customerName and startsAt beyond the envelope gives 2 guests and status "BOOKED". There is no
   end time, so overlap checks must assume a duration. */
#define BREVANO_RESERVATIONS_COLUMNS(X)                                                                      \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(tableId, "table_id", Text, Nullable, NoDefault)                                                        \
    X(customerName, "customer_name", Text, NotNull, NoDefault)                                               \
    X(phone, "phone", Text, Nullable, NoDefault)                                                             \
    X(guestCount, "guest_count", Integer, NotNull, DefaultInt(2))                                            \
    X(startsAt, "starts_at", Integer, NotNull, NoDefault)                                                    \
    X(status, "status", Text, NotNull, DefaultText("BOOKED"))                                                \
    X(note, "note", Text, Nullable, NoDefault)

BREVANO_TABLE(ReservationsTable,
              Reservation,
              ReservationsCompanion,
              "reservations",
              "id",
              Replicated,
              BREVANO_RESERVATIONS_COLUMNS)
