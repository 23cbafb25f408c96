/*
 * Declares the replicated table of branches with their address, tax details, currency and
 * language.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Inserting just the name here gives currency TRY, language tr and null for the address and tax
   fields. A default applies only when the column is left out; an explicit null in currency or
   default_language is still refused. */
#define BREVANO_BRANCHES_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(address, "address", Text, Nullable, NoDefault)                                                         \
    X(taxOffice, "tax_office", Text, Nullable, NoDefault)                                                    \
    X(taxNo, "tax_no", Text, Nullable, NoDefault)                                                            \
    X(currency, "currency", Text, NotNull, DefaultText("TRY"))                                               \
    X(defaultLanguage, "default_language", Text, NotNull, DefaultText("tr"))

BREVANO_TABLE(BranchesTable,
              Branch,
              BranchesCompanion,
              "branches",
              "id",
              Replicated,
              BREVANO_BRANCHES_COLUMNS)
