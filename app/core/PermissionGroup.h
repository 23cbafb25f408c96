/*
 * Names the sections into which permissionGroup sorts the permissions and describes them to the
 * generic enum helpers.
 */
#pragma once

#include "core/EnumCodes.h"

#include <array>

// The groups under which permissions are listed; never stored.
enum class PermissionGroup
{
    ticket, items, payment, customers, reports, admin
};

template <>
struct EnumInfo<PermissionGroup>
{
    static constexpr const char* typeName = "PermissionGroup";
    // The third column, the stored code, is nullptr because a group is known by its name alone.
    static constexpr std::array<EnumEntry<PermissionGroup>, 6> entries{{
        {PermissionGroup::ticket, "ticket", nullptr},
        {PermissionGroup::items, "items", nullptr},
        {PermissionGroup::payment, "payment", nullptr},
        {PermissionGroup::customers, "customers", nullptr},
        {PermissionGroup::reports, "reports", nullptr},
        {PermissionGroup::admin, "admin", nullptr},
    }};
};
