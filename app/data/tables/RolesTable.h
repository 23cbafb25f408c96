/*
 * Declares the replicated "roles" table, holding role names and an optional system key.
 */
#pragma once

#include "data/TableDeclaration.h"

/* systemKey is nullable, so lookups by it must allow for roles that have none. */
#define BREVANO_ROLES_COLUMNS(X)                                                                             \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(systemKey, "system_key", Text, Nullable, NoDefault)

BREVANO_TABLE(RolesTable, Role, RolesCompanion, "roles", "id", Replicated, BREVANO_ROLES_COLUMNS)
