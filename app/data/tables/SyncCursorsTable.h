/*
 * Declares the local "sync_cursors" table, which keeps one progress row per peer.
 */
#pragma once

#include "data/TableDeclaration.h"

/* An omitted lastPulledSeq becomes 0, so a new peer starts from the beginning; lastPushAt is null
   until written. */
#define BREVANO_SYNC_CURSORS_COLUMNS(X)                                                                      \
    X(peer, "peer", Text, NotNull, NoDefault)                                                                \
    X(lastPulledSeq, "last_pulled_seq", Integer, NotNull, DefaultInt(0))                                     \
    X(lastPushAt, "last_push_at", Integer, Nullable, NoDefault)

BREVANO_TABLE(SyncCursorsTable,
              SyncCursor,
              SyncCursorsCompanion,
              "sync_cursors",
              "peer",
              Local,
              BREVANO_SYNC_CURSORS_COLUMNS)
