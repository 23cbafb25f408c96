#pragma once

#include "backoffice/Permission.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The effective permissions of one user: the role's keys, minus those overridden with
// "deny", plus those overridden with "allow". Keys that name no permission (from rows of a
// newer build) may sit in the set but never match a test.
class PermissionSet
{
public:
    PermissionSet() = default;
    PermissionSet(const QStringList& roleKeys, const QHash<QString, bool>& overrides);

    [[nodiscard]] bool has(Permission permission) const;
    [[nodiscard]] const QSet<QString>& keys() const { return m_keys; }

    friend bool operator==(const PermissionSet&, const PermissionSet&) = default;

private:
    QSet<QString> m_keys;
};
