/*
 * Ties each permission to its stored key and its group through one constant table. Going from a
 * permission to its key or group is a direct index by the enum's value, while going from a key
 * back to a permission is a search through the rows. The direct index works only while row order
 * equals declaration order, which a compile-time check enforces. The list of all permissions is
 * built from the same table, so it has that order too.
 */
#include "backoffice/Permission.h"

#include <array>
#include <utility>

namespace {

struct PermissionInfo
{
    // Repeats the row's own index as an enum value, which lets the compile-time check compare the
    // two.
    Permission permission;
    // Stored text: once rows hold a key, changing it here makes permissionByKey return none for
    // them. Keep it Latin-1, as it is read that way.
    const char* key;
    PermissionGroup group;
};

// A new permission needs a row at its enum position and a larger array size. If a row is missing,
// the array's tail is zero-filled and the order check fails, since a zero there does not equal its
// index.
constexpr std::array<PermissionInfo, 31> permissionTable{{
    {Permission::ticketOpen, "ticket.open", PermissionGroup::ticket},
    {Permission::ticketAddItems, "ticket.add_items", PermissionGroup::ticket},
    {Permission::ticketSendToKitchen, "ticket.send_to_kitchen", PermissionGroup::ticket},
    {Permission::ticketRequestBill, "ticket.request_bill", PermissionGroup::ticket},
    {Permission::ticketMove, "ticket.move", PermissionGroup::ticket},
    {Permission::ticketMerge, "ticket.merge", PermissionGroup::ticket},
    {Permission::ticketSplit, "ticket.split", PermissionGroup::ticket},
    {Permission::ticketReopen, "ticket.reopen", PermissionGroup::ticket},
    {Permission::ticketViewOthers, "ticket.view_others", PermissionGroup::ticket},
    {Permission::itemVoid, "item.void", PermissionGroup::items},
    {Permission::itemVoidSent, "item.void_sent", PermissionGroup::items},
    {Permission::itemGift, "item.gift", PermissionGroup::items},
    {Permission::itemWaste, "item.waste", PermissionGroup::items},
    {Permission::itemPriceChange, "item.price_change", PermissionGroup::items},
    {Permission::paymentTake, "payment.take", PermissionGroup::payment},
    {Permission::paymentDiscount, "payment.discount", PermissionGroup::payment},
    {Permission::paymentRefund, "payment.refund", PermissionGroup::payment},
    {Permission::paymentToAccount, "payment.to_account", PermissionGroup::payment},
    {Permission::cashDrawer, "cash.drawer", PermissionGroup::payment},
    {Permission::workPeriodManage, "work_period.manage", PermissionGroup::payment},
    {Permission::customerView, "customer.view", PermissionGroup::customers},
    {Permission::customerManage, "customer.manage", PermissionGroup::customers},
    {Permission::customerCollect, "customer.collect", PermissionGroup::customers},
    {Permission::reportView, "report.view", PermissionGroup::reports},
    {Permission::reportViewAll, "report.view_all", PermissionGroup::reports},
    {Permission::adminMenu, "admin.menu", PermissionGroup::admin},
    {Permission::adminTables, "admin.tables", PermissionGroup::admin},
    {Permission::adminUsers, "admin.users", PermissionGroup::admin},
    {Permission::adminPrinters, "admin.printers", PermissionGroup::admin},
    {Permission::adminSettings, "admin.settings", PermissionGroup::admin},
    {Permission::onlineOrdersManage, "online.manage", PermissionGroup::admin},
}};

// The table is indexed by the enum's value; a reordering of either fails the build.
constexpr bool tableFollowsDeclarationOrder()
{
    // Swapping the "item.void" and "ticket.view_others" rows would put value 9 at index 8, and the
    // check returns false.
    for (std::size_t i = 0; i < permissionTable.size(); ++i) {
        if (static_cast<std::size_t>(permissionTable[i].permission) != i)
            return false;
    }
    // Catches a value inserted into the enum without a row: the last one would become 31, and 31 +
    // 1 is not 31. The line names the last enumerator, so a new last value has to be named here as
    // well.
    return static_cast<std::size_t>(Permission::onlineOrdersManage) + 1 == permissionTable.size();
}
static_assert(tableFollowsDeclarationOrder());

const PermissionInfo& infoOf(Permission permission)
{
    // The index is not range-checked, so the argument must be a declared enumerator.
    return permissionTable[static_cast<std::size_t>(permission)];
}

} // namespace

const QList<Permission>& allPermissions()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<Permission> values = [] {
        QList<Permission> list;
        for (const auto& info : permissionTable)
            list.append(info.permission);
        return list;
    }();
    return values;
}

QString permissionKey(Permission permission) { return QString::fromLatin1(infoOf(permission).key); }

PermissionGroup permissionGroup(Permission permission) { return infoOf(permission).group; }

std::optional<Permission> permissionByKey(const QString& key)
{
    // The first match wins, so keys must be unique in the table.
    for (const auto& info : permissionTable) {
        if (key == QLatin1String(info.key))
            return info.permission;
    }
    return std::nullopt;
}
