#pragma once

#include <QList>

// Declaration order is the display order of the groups.
enum class PermissionGroup
{
    ticket,
    items,
    payment,
    customers,
    reports,
    admin,
};

// The six groups in display order.
[[nodiscard]] const QList<PermissionGroup>& allPermissionGroups();
