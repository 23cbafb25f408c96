/*
 * Declares the replicated "users" table, keyed by "id", with its row type and companion built from
 * one column list.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Apart from the envelope, a new row needs a name, a role id and a PIN hash. `locale` and
   `avatarColor` may be NULL, so readers must handle their absence; `isActive` starts true and
   `sortOrder` at 0. */
#define BREVANO_USERS_COLUMNS(X)                                                                             \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(roleId, "role_id", Text, NotNull, NoDefault)                                                           \
    X(pinHash, "pin_hash", Text, NotNull, NoDefault)                                                         \
    X(locale, "locale", Text, Nullable, NoDefault)                                                           \
    X(avatarColor, "avatar_color", Text, Nullable, NoDefault)                                                \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))                                               \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(UsersTable, User, UsersCompanion, "users", "id", Replicated, BREVANO_USERS_COLUMNS)
