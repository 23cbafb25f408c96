/*
 * Keeps the ticked permissions in a set and derives each group's box from it on demand, so the two
 * cannot drift apart.
 */
#include "backoffice/PermissionMatrix.h"

// Duplicates in the list collapse in the set.
PermissionMatrix::PermissionMatrix(const QList<Permission>& selected)
    : m_selected(selected.begin(), selected.end())
{
}

bool PermissionMatrix::isSelected(Permission permission) const { return m_selected.contains(permission); }

void PermissionMatrix::setSelected(Permission permission, bool selected)
{
    if (selected)
        m_selected.insert(permission);
    else
        m_selected.remove(permission);
}

GroupCheckState PermissionMatrix::groupState(PermissionGroup group) const
{
    int members = 0;
    int ticked = 0;
    for (Permission permission : allPermissions()) {
        if (permissionGroup(permission) != group)
            continue;
        ++members;
        if (m_selected.contains(permission))
            ++ticked;
    }
    // Tested first, so a group without members counts as unchecked, not as 0 of 0 checked.
    if (ticked == 0)
        return GroupCheckState::unchecked;
    return ticked == members ? GroupCheckState::checked : GroupCheckState::partial;
}

void PermissionMatrix::toggleGroup(PermissionGroup group)
{
    // Decided before the loop, because setSelected changes the state it is read from. With 1 of
    // the 3 customer permissions ticked, the first toggle clears it and the next ticks all 3.
    const bool select = groupState(group) == GroupCheckState::unchecked;
    for (Permission permission : allPermissions()) {
        if (permissionGroup(permission) == group)
            setSelected(permission, select);
    }
}

QList<Permission> PermissionMatrix::selected() const
{
    QList<Permission> out;
    // QSet has no fixed order, so the list is walked in declaration order instead.
    for (Permission permission : allPermissions()) {
        if (m_selected.contains(permission))
            out.append(permission);
    }
    return out;
}
