/*
 * Declares the replicated "languages" table, whose rows pair a language code and name with three
 * flags.
 */
#pragma once

#include "data/TableDeclaration.h"

/* The flags differ in their defaults: a row inserted with only code and name is active, not
   right-to-left and not the default. Nothing in the list limits isDefault to a single row. */
#define BREVANO_LANGUAGES_COLUMNS(X)                                                                         \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(code, "code", Text, NotNull, NoDefault)                                                                \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(isRtl, "is_rtl", Bool, NotNull, DefaultBool(false))                                                    \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))                                               \
    X(isDefault, "is_default", Bool, NotNull, DefaultBool(false))

BREVANO_TABLE(LanguagesTable,
              Language,
              LanguagesCompanion,
              "languages",
              "id",
              Replicated,
              BREVANO_LANGUAGES_COLUMNS)
