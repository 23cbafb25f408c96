/*
 * Derives the bounds of a modifier group from its type and stored limits, and checks a line's
 * choices against them. checkModifierSelection reads the product's groups and their options
 * through the caller's connection, counts the chosen options per group and throws the error that
 * modifierSelectionError builds. It writes nothing to the database.
 */
#include "pos/ModifierSelection.h"

#include "backoffice/ModifierGroupType.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/ProductModifierGroupsTable.h"
#include "pos/TicketRefusal.h"

#include <QSet>

int requiredMinimum(const ModifierGroup& group)
{
    if (group.type == modifierGroupType::choice)
        return 1;
    // A negative stored minimum counts as 0, so the group may be left without a choice.
    return static_cast<int>(std::max<qint64>(group.minSelect, 0));
}

std::optional<int> allowedMaximum(const ModifierGroup& group)
{
    if (group.type == modifierGroupType::choice)
        return 1;
    // A remove group has no upper bound even when maxSelect is set; for other groups 0 or less
    // means unlimited.
    if (group.type == modifierGroupType::remove || group.maxSelect <= 0)
        return std::nullopt;
    return static_cast<int>(group.maxSelect);
}

UserError modifierSelectionError(const ModifierGroup& group)
{
    const int minimum = requiredMinimum(group);
    const std::optional<int> maximum = allowedMaximum(group);
    // A choice group (1 and 1) lands here; bounds of 1 and 3 give "Choose 1 to 3" below.
    if (maximum && *maximum == minimum)
        return UserError{QStringLiteral("MODIFIER_SELECTION"),
                         QStringLiteral("%1 için tam %2 seçim yapın").arg(group.name).arg(minimum),
                         QStringLiteral("Choose exactly %2 for %1").arg(group.name).arg(minimum)};
    if (maximum)
        return UserError{
            QStringLiteral("MODIFIER_SELECTION"),
            QStringLiteral("%1 için %2 ile %3 arası seçim yapın").arg(group.name).arg(minimum).arg(*maximum),
            QStringLiteral("Choose %2 to %3 for %1").arg(group.name).arg(minimum).arg(*maximum)};
    return UserError{QStringLiteral("MODIFIER_SELECTION"),
                     QStringLiteral("%1 için en az %2 seçim yapın").arg(group.name).arg(minimum),
                     QStringLiteral("Choose at least %2 for %1").arg(group.name).arg(minimum)};
}

void checkModifierSelection(Connection& connection,
                            const AppDatabase& database,
                            const Product& product,
                            const QList<ModifierChoice>& choices)
{
    // The fixed order decides which group is reported when several are out of bounds.
    const auto links =
        connection.select(database.productModifierGroups(),
                          u"WHERE product_id = ? AND deleted_at IS NULL ORDER BY rowid", {product.id});
    if (links.isEmpty())
        return;
    QSet<QString> chosenIds;
    // Being a set, it counts an option chosen twice once.
    for (const ModifierChoice& choice : choices)
        chosenIds.insert(choice.id);
    QSet<QString> seenGroups;
    for (const ProductModifierGroup& link : links) {
        // A group linked twice is checked at its first link only.
        if (seenGroups.contains(link.groupId))
            continue;
        seenGroups.insert(link.groupId);
        const std::optional<ModifierGroup> group = connection.selectOne(
            database.modifierGroups(), u"WHERE id = ? AND deleted_at IS NULL", {link.groupId});
        // A link to a deleted group puts no demand on the line.
        if (!group)
            continue;
        const auto options = connection.select(database.modifiers(),
                                               u"WHERE group_id = ? AND deleted_at IS NULL", {group->id});
        int count = 0;
        // Only live options count: if the one chosen has since been deleted, the count is 0 and a
        // choice group refuses the line.
        for (const Modifier& option : options) {
            if (chosenIds.contains(option.id))
                ++count;
        }
        const std::optional<int> maximum = allowedMaximum(*group);
        if (count < requiredMinimum(*group) || (maximum && count > *maximum))
            throw TicketRefusal(modifierSelectionError(*group));
    }
}
