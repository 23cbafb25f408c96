/*
 * Declares the replicated "settings" table, which stores settings as text key and value pairs.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Numbers and flags must be converted to and from text. An unset value is a missing row, since
   value cannot be null. */
#define BREVANO_SETTINGS_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(key, "key", Text, NotNull, NoDefault)                                                                  \
    X(value, "value", Text, NotNull, NoDefault)

BREVANO_TABLE(SettingsTable,
              Setting,
              SettingsCompanion,
              "settings",
              "id",
              Replicated,
              BREVANO_SETTINGS_COLUMNS)
