#pragma once

#include "core/Permission.h"
#include "core/PermissionGroup.h"

#include <QList>
#include <QString>

#include <optional>

// The 31 permissions in declaration order: the listing order everywhere (role editor, the
// manager's default set, lookups by key).
[[nodiscard]] const QList<Permission>& allPermissions();
// The six groups in display order.
[[nodiscard]] const QList<PermissionGroup>& allPermissionGroups();
// Exact, case-sensitive match on the stored key; none for any other text (rows that arrive
// through synchronisation may hold keys this build does not know).
[[nodiscard]] std::optional<Permission> permissionByKey(const QString& key);
