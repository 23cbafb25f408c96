#pragma once

#include "backoffice/Permission.h"
#include "backoffice/PermissionSet.h"
#include "data/tables/UsersTable.h"

#include <optional>

// The signed-in member of staff: the user row as read at sign-in or at the last refresh, and
// that user's effective permissions.
struct StaffSession
{
    User user;
    PermissionSet permissions;

    friend bool operator==(const StaffSession&, const StaffSession&) = default;
};

// False when nobody is signed in.
[[nodiscard]] inline bool sessionHasPermission(const std::optional<StaffSession>& session,
                                               Permission permission)
{
    return session && session->permissions.has(permission);
}
