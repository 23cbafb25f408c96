/*
 * Declares the replicated "sections" table, a list of named sections with a sort position.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Sections inserted without sortOrder share the value 0, so a stable display order needs a second
   sort column. */
#define BREVANO_SECTIONS_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(SectionsTable,
              Section,
              SectionsCompanion,
              "sections",
              "id",
              Replicated,
              BREVANO_SECTIONS_COLUMNS)
