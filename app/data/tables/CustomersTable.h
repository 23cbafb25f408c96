/*
 * Declares the replicated table of customers with their contact and tax details and an optional
 * credit limit.
 */
#pragma once
#include "data/TableDeclaration.h"

/* A null credit_limit means no value is stored, which is different from a stored 0, so readers
   must not fold the two together. With only a name given here, type becomes PERSON, is_active
   becomes true and the other columns stay null. The phone has no index in the schema's list, so a
   search by it cannot count on one. */
#define BREVANO_CUSTOMERS_COLUMNS(X)                                                                         \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(type, "type", Text, NotNull, DefaultText("PERSON"))                                                    \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(phone, "phone", Text, Nullable, NoDefault)                                                             \
    X(email, "email", Text, Nullable, NoDefault)                                                             \
    X(taxOffice, "tax_office", Text, Nullable, NoDefault)                                                    \
    X(taxNo, "tax_no", Text, Nullable, NoDefault)                                                            \
    X(address, "address", Text, Nullable, NoDefault)                                                         \
    X(creditLimit, "credit_limit", Integer, Nullable, NoDefault)                                             \
    X(note, "note", Text, Nullable, NoDefault)                                                               \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))

BREVANO_TABLE(CustomersTable,
              Customer,
              CustomersCompanion,
              "customers",
              "id",
              Replicated,
              BREVANO_CUSTOMERS_COLUMNS)
