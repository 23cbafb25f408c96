/*
 * Declares the replicated table of delivery contacts, with a count and time of use.
 */
#pragma once
#include "data/TableDeclaration.h"

/* The index is on phone_key, not phone, so lookups should compare phone_key to benefit from it. It
   is not unique, so several rows may share a key. An omitted use_count starts at 1, but
   last_used_at must be supplied. */
#define BREVANO_DELIVERY_CONTACTS_COLUMNS(X)                                                                 \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(phone, "phone", Text, NotNull, NoDefault)                                                              \
    X(phoneKey, "phone_key", Text, NotNull, NoDefault)                                                       \
    X(name, "name", Text, Nullable, NoDefault)                                                               \
    X(address, "address", Text, Nullable, NoDefault)                                                         \
    X(lastUsedAt, "last_used_at", Integer, NotNull, NoDefault)                                               \
    X(useCount, "use_count", Integer, NotNull, DefaultInt(1))

BREVANO_TABLE(DeliveryContactsTable,
              DeliveryContact,
              DeliveryContactsCompanion,
              "delivery_contacts",
              "id",
              Replicated,
              BREVANO_DELIVERY_CONTACTS_COLUMNS)
