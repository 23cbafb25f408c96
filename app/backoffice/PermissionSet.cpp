/*
 * Merges the role's keys with one user's overrides once, at construction; has() afterwards only
 * looks up the permission's key in the resulting set.
 */
#include "backoffice/PermissionSet.h"

PermissionSet::PermissionSet(const QStringList& roleKeys, const QHash<QString, bool>& overrides)
{
    for (const QString& key : roleKeys) {
        const auto override = overrides.constFind(key);
        if (override == overrides.cend() || override.value())
            m_keys.insert(key);
    }
    // Adds allowed keys the role lacks; inserting one twice changes nothing.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (it.value())
            m_keys.insert(it.key());
    }
}

bool PermissionSet::has(Permission permission) const { return m_keys.contains(permissionKey(permission)); }
