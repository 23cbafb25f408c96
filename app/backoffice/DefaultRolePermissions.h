#pragma once

#include "backoffice/Permission.h"

#include <QList>
#include <QString>

// The permissions a system role starts with. Read only when the first-run seed creates the
// three system roles; afterwards their permissions are edited like any other role's.
struct DefaultRolePermissions
{
    QString systemKey;
    QList<Permission> permissions;
};

// "manager", "cashier", "waiter", in this order; each set in its insertion order.
[[nodiscard]] const QList<DefaultRolePermissions>& defaultRolePermissions();
