/*
 * Declares the replicated "translations" table, keyed by "id", from one column list that is handed
 * by name to the table macro.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Envelope columns come first, then these five. A row names its target by entity type, id and
   field. Only `field` has a default, "name", so the others need a value from the writer. */
#define BREVANO_TRANSLATIONS_COLUMNS(X)                                                                      \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(entityType, "entity_type", Text, NotNull, NoDefault)                                                   \
    X(entityId, "entity_id", Text, NotNull, NoDefault)                                                       \
    X(field, "field", Text, NotNull, DefaultText("name"))                                                    \
    X(locale, "locale", Text, NotNull, NoDefault)                                                            \
    X(value, "value", Text, NotNull, NoDefault)

BREVANO_TABLE(TranslationsTable,
              Translation,
              TranslationsCompanion,
              "translations",
              "id",
              Replicated,
              BREVANO_TRANSLATIONS_COLUMNS)
