/*
 * Answers permission lists and key lookups from the enum entries in core/EnumCodes.h instead of a
 * table of its own.
 */
#include "backoffice/PermissionLookup.h"

#include "core/EnumCodes.h"

namespace detail {

// Keeps the order in which enumEntries lists the values, so the display order depends on that
// listing.
template <typename E>
QList<E> valuesInDeclarationOrder()
{
    QList<E> values;
    for (const EnumEntry<E>& entry : enumEntries<E>())
        values.append(entry.value);
    return values;
}

} // namespace detail

const QList<Permission>& allPermissions()
{
    // Filled once, on the first call; later calls return the same list.
    static const QList<Permission> values = detail::valuesInDeclarationOrder<Permission>();
    return values;
}

const QList<PermissionGroup>& allPermissionGroups()
{
    static const QList<PermissionGroup> groups = detail::valuesInDeclarationOrder<PermissionGroup>();
    return groups;
}

std::optional<Permission> permissionByKey(const QString& key)
{
    return enumByCodeOrNull<Permission>(key);
}
