/*
 * Declares the replicated "invoices" table: one column list goes to BREVANO_TABLE together with
 * the names of the table, row and companion types.
 */
#pragma once
#include "data/TableDeclaration.h"

/* partyName and partyTaxNo are plain text held in the row, not keys to another table. subtotal and
   vatTotal fall back to 0 while total must be supplied, so an insert giving only total 500 stores
   0, 0 and 500: the list derives no amount from the others. invoiceNo, dueAt and paidAt can be
   null. */
#define BREVANO_INVOICES_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(direction, "direction", Text, NotNull, NoDefault)                                                      \
    X(invoiceNo, "invoice_no", Text, Nullable, NoDefault)                                                    \
    X(issuedAt, "issued_at", Integer, NotNull, NoDefault)                                                    \
    X(dueAt, "due_at", Integer, Nullable, NoDefault)                                                         \
    X(partyName, "party_name", Text, NotNull, NoDefault)                                                     \
    X(partyTaxNo, "party_tax_no", Text, Nullable, NoDefault)                                                 \
    X(subtotal, "subtotal", Integer, NotNull, DefaultInt(0))                                                 \
    X(vatTotal, "vat_total", Integer, NotNull, DefaultInt(0))                                                \
    X(total, "total", Integer, NotNull, NoDefault)                                                           \
    X(paidAt, "paid_at", Integer, Nullable, NoDefault)                                                       \
    X(note, "note", Text, Nullable, NoDefault)

/* The "id" key is not among the invoice entries; it has to come from the envelope, which must
   therefore stay. */
BREVANO_TABLE(InvoicesTable,
              Invoice,
              InvoicesCompanion,
              "invoices",
              "id",
              Replicated,
              BREVANO_INVOICES_COLUMNS)
