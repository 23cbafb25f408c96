/*
 * Declares the replicated "user_permission_overrides" table, keyed by "id", through the macro
 * variant that takes no companion name.
 */
#pragma once

#include "data/TableDeclaration.h"

/* `allow` is stored without a default, so a row has to say yes or no; a false row is therefore
   different from having no row. */
#define BREVANO_USER_PERMISSION_OVERRIDES_COLUMNS(X)                                                         \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(userId, "user_id", Text, NotNull, NoDefault)                                                           \
    X(permission, "permission", Text, NotNull, NoDefault)                                                    \
    X(allow, "allow", Bool, NotNull, NoDefault)

BREVANO_TABLE_NO_COMPANION(UserPermissionOverridesTable,
                           UserPermissionOverride,
                           "user_permission_overrides",
                           "id",
                           Replicated,
                           BREVANO_USER_PERMISSION_OVERRIDES_COLUMNS)
