#pragma once

// The role editor's selection: which permissions are ticked, and the three-state box of each
// group (all ticked, some, none). Nothing is written until the role is saved.
#include "backoffice/Permission.h"
#include "backoffice/PermissionGroup.h"

#include <QList>
#include <QSet>

enum class GroupCheckState
{
    unchecked,
    partial,
    checked
};

class PermissionMatrix
{
public:
    explicit PermissionMatrix(const QList<Permission>& selected = {});

    [[nodiscard]] bool isSelected(Permission permission) const;
    void setSelected(Permission permission, bool selected);
    [[nodiscard]] GroupCheckState groupState(PermissionGroup group) const;
    // An empty group box ticks the whole group; a ticked or half-ticked one clears it.
    void toggleGroup(PermissionGroup group);
    // The ticked permissions in declaration order.
    [[nodiscard]] QList<Permission> selected() const;

private:
    QSet<Permission> m_selected;
};
