/*
 * Declares the local table that stores the last HLC text, outside the sync envelope.
 */
#pragma once

#include "data/TableDeclaration.h"

/* last_hlc has no default, so a new row must supply it. */
#define BREVANO_HLC_STATE_COLUMNS(X)                                                                         \
    X(id, "id", Integer, NotNull, DefaultInt(1))                                                             \
    X(lastHlc, "last_hlc", Text, NotNull, NoDefault)

BREVANO_TABLE(HlcStateTable,
              HlcStateRow,
              HlcStateCompanion,
              "hlc_state",
              "id",
              Local,
              BREVANO_HLC_STATE_COLUMNS)
