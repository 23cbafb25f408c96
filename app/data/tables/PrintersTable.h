/*
 * Declares the replicated "printers" table, describing how each printer is reached and how its
 * output is laid out and encoded.
 */
#pragma once
#include "data/TableDeclaration.h"

/* An omitted paperWidth becomes 80 and an omitted codepage becomes "CP857", a DOS code page for
   Turkish; a printer expecting another encoding must have it set, or accented letters print
   wrongly. locale and deviceId may be null. */
#define BREVANO_PRINTERS_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(connection, "connection", Text, NotNull, NoDefault)                                                    \
    X(address, "address", Text, NotNull, NoDefault)                                                          \
    X(paperWidth, "paper_width", Integer, NotNull, DefaultInt(80))                                           \
    X(codepage, "codepage", Text, NotNull, DefaultText("CP857"))                                             \
    X(locale, "locale", Text, Nullable, NoDefault)                                                           \
    X(deviceId, "device_id", Text, Nullable, NoDefault)                                                      \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))

BREVANO_TABLE(PrintersTable,
              Printer,
              PrintersCompanion,
              "printers",
              "id",
              Replicated,
              BREVANO_PRINTERS_COLUMNS)
