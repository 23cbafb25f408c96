/*
 * Declares the replicated "print_routes" table, which gives a named route a printer and a number
 * of copies.
 */
#pragma once
#include "data/TableDeclaration.h"

/* printerId is nullable, so a route can exist before a printer is assigned. copies falls back to
   1, not 0. */
#define BREVANO_PRINT_ROUTES_COLUMNS(X)                                                                      \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(printerId, "printer_id", Text, Nullable, NoDefault)                                                    \
    X(copies, "copies", Integer, NotNull, DefaultInt(1))

BREVANO_TABLE(PrintRoutesTable,
              PrintRoute,
              PrintRoutesCompanion,
              "print_routes",
              "id",
              Replicated,
              BREVANO_PRINT_ROUTES_COLUMNS)
