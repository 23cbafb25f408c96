/*
 * Declares the replicated "role_permissions" table, which grants permissions to roles with one row
 * per grant.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Because the key is the row id, this list alone allows the same role and permission pair twice
   under different ids. */
#define BREVANO_ROLE_PERMISSIONS_COLUMNS(X)                                                                  \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(roleId, "role_id", Text, NotNull, NoDefault)                                                           \
    X(permission, "permission", Text, NotNull, NoDefault)

BREVANO_TABLE(RolePermissionsTable,
              RolePermission,
              RolePermissionsCompanion,
              "role_permissions",
              "id",
              Replicated,
              BREVANO_ROLE_PERMISSIONS_COLUMNS)
