/*
 * Declares the replicated table of dining tables, each belonging to a section and optionally
 * placed on a plan.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Given just a section and a name here, a row gets capacity 4, shape rect, sort order 0 and no
   position. The coordinates are nullable separately, so check both before drawing; 0.0 is a real
   coordinate and differs from null. */
#define BREVANO_DINING_TABLES_COLUMNS(X)                                                                     \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(sectionId, "section_id", Text, NotNull, NoDefault)                                                     \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(capacity, "capacity", Integer, NotNull, DefaultInt(4))                                                 \
    X(shape, "shape", Text, NotNull, DefaultText("rect"))                                                    \
    X(posX, "pos_x", Real, Nullable, NoDefault)                                                              \
    X(posY, "pos_y", Real, Nullable, NoDefault)                                                              \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(DiningTablesTable,
              DiningTable,
              DiningTablesCompanion,
              "dining_tables",
              "id",
              Replicated,
              BREVANO_DINING_TABLES_COLUMNS)
