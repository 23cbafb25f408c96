#pragma once

#include "data/tables/UsersTable.h"

#include <optional>

// The outcome of looking up an approver by PIN: the one matching user who holds the permission,
// none, or "ambiguous" when the PIN belongs to two or more candidates (whatever they hold).
struct ApproverMatch
{
    bool ambiguous = false;
    std::optional<User> user;
};
