/*
 * Supplies the permission groups as one shared list, written out by hand in the enum's order.
 */
#include "backoffice/PermissionGroup.h"

const QList<PermissionGroup>& allPermissionGroups()
{
    static const QList<PermissionGroup> groups{
        PermissionGroup::ticket,    PermissionGroup::items,   PermissionGroup::payment,
        PermissionGroup::customers, PermissionGroup::reports, PermissionGroup::admin,
    };
    return groups;
}
