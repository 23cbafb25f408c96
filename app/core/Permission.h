/*
 * Ties each action that can be granted to a stored key and to a display group. The enumerators,
 * the entries table and the switch in permissionGroup are parallel lists joined by the enumerator:
 * the table serves the generic enum helpers, through which permissionKey gets its text, while the
 * switch needs no table and can run at compile time. A new permission therefore needs a line in
 * each of the three, plus a larger array size. Changing a key text cuts data already stored under
 * the old text off from its permission.
 */
#pragma once

#include "core/EnumCodes.h"
#include "core/PermissionGroup.h"

#include <QString>

#include <array>

// What a role or a per-user override grants. The key is the stored text of role permissions and
// overrides (enumCode/enumByCode read and write it).
enum class Permission
{
    // The prefix of an enumerator does not decide its group; permissionGroup does. cashDrawer, for
    // example, is listed under payment.
    ticketOpen,
    ticketAddItems,
    ticketSendToKitchen,
    ticketRequestBill,
    ticketMove,
    ticketMerge,
    ticketSplit,
    ticketReopen,
    ticketViewOthers,
    itemVoid,
    itemVoidSent,
    itemGift,
    itemWaste,
    itemPriceChange,
    paymentTake,
    paymentDiscount,
    paymentRefund,
    paymentToAccount,
    cashDrawer,
    workPeriodManage,
    customerView,
    customerManage,
    customerCollect,
    reportView,
    reportViewAll,
    adminMenu,
    adminTables,
    adminUsers,
    adminPrinters,
    adminSettings,
    onlineOrdersManage
};

// This specialisation is what makes enumCode and enumByCode usable with Permission. Each row holds
// the enumerator, its name in code and its stored key, in that order.
template <>
struct EnumInfo<Permission>
{
    static constexpr const char* typeName = "Permission";
    // The size must match the number of rows: one row too many does not compile, but a size that
    // is too large compiles and leaves empty rows at the end. Keys are written out because they
    // cannot be derived from the names: onlineOrdersManage is stored as "online.manage".
    static constexpr std::array<EnumEntry<Permission>, 31> entries{{
        {Permission::ticketOpen, "ticketOpen", "ticket.open"},
        {Permission::ticketAddItems, "ticketAddItems", "ticket.add_items"},
        {Permission::ticketSendToKitchen, "ticketSendToKitchen", "ticket.send_to_kitchen"},
        {Permission::ticketRequestBill, "ticketRequestBill", "ticket.request_bill"},
        {Permission::ticketMove, "ticketMove", "ticket.move"},
        {Permission::ticketMerge, "ticketMerge", "ticket.merge"},
        {Permission::ticketSplit, "ticketSplit", "ticket.split"},
        {Permission::ticketReopen, "ticketReopen", "ticket.reopen"},
        {Permission::ticketViewOthers, "ticketViewOthers", "ticket.view_others"},
        {Permission::itemVoid, "itemVoid", "item.void"},
        {Permission::itemVoidSent, "itemVoidSent", "item.void_sent"},
        {Permission::itemGift, "itemGift", "item.gift"},
        {Permission::itemWaste, "itemWaste", "item.waste"},
        {Permission::itemPriceChange, "itemPriceChange", "item.price_change"},
        {Permission::paymentTake, "paymentTake", "payment.take"},
        {Permission::paymentDiscount, "paymentDiscount", "payment.discount"},
        {Permission::paymentRefund, "paymentRefund", "payment.refund"},
        {Permission::paymentToAccount, "paymentToAccount", "payment.to_account"},
        {Permission::cashDrawer, "cashDrawer", "cash.drawer"},
        {Permission::workPeriodManage, "workPeriodManage", "work_period.manage"},
        {Permission::customerView, "customerView", "customer.view"},
        {Permission::customerManage, "customerManage", "customer.manage"},
        {Permission::customerCollect, "customerCollect", "customer.collect"},
        {Permission::reportView, "reportView", "report.view"},
        {Permission::reportViewAll, "reportViewAll", "report.view_all"},
        {Permission::adminMenu, "adminMenu", "admin.menu"},
        {Permission::adminTables, "adminTables", "admin.tables"},
        {Permission::adminUsers, "adminUsers", "admin.users"},
        {Permission::adminPrinters, "adminPrinters", "admin.printers"},
        {Permission::adminSettings, "adminSettings", "admin.settings"},
        {Permission::onlineOrdersManage, "onlineOrdersManage", "online.manage"},
    }};
};

// "ticket.open".
[[nodiscard]] inline QString permissionKey(Permission permission)
{
    // Takes the stored key, not the enumerator's name, so ticketAddItems gives "ticket.add_items".
    return enumCode(permission);
}

// Being constexpr, the mapping can also be used in constant expressions. It affects how
// permissions are listed, not what they grant.
[[nodiscard]] constexpr PermissionGroup permissionGroup(Permission permission)
{
    // There is no default case on purpose of coverage: compilers that check enum switches can then
    // warn when a new permission has no group.
    switch (permission) {
    case Permission::ticketOpen:
        return PermissionGroup::ticket;
    case Permission::ticketAddItems:
        return PermissionGroup::ticket;
    case Permission::ticketSendToKitchen:
        return PermissionGroup::ticket;
    case Permission::ticketRequestBill:
        return PermissionGroup::ticket;
    case Permission::ticketMove:
        return PermissionGroup::ticket;
    case Permission::ticketMerge:
        return PermissionGroup::ticket;
    case Permission::ticketSplit:
        return PermissionGroup::ticket;
    case Permission::ticketReopen:
        return PermissionGroup::ticket;
    case Permission::ticketViewOthers:
        return PermissionGroup::ticket;
    case Permission::itemVoid:
        return PermissionGroup::items;
    case Permission::itemVoidSent:
        return PermissionGroup::items;
    case Permission::itemGift:
        return PermissionGroup::items;
    case Permission::itemWaste:
        return PermissionGroup::items;
    case Permission::itemPriceChange:
        return PermissionGroup::items;
    case Permission::paymentTake:
        return PermissionGroup::payment;
    case Permission::paymentDiscount:
        return PermissionGroup::payment;
    case Permission::paymentRefund:
        return PermissionGroup::payment;
    case Permission::paymentToAccount:
        return PermissionGroup::payment;
    // The cash drawer and the work period have key prefixes of their own but are listed with the
    // payment permissions.
    case Permission::cashDrawer:
        return PermissionGroup::payment;
    case Permission::workPeriodManage:
        return PermissionGroup::payment;
    case Permission::customerView:
        return PermissionGroup::customers;
    case Permission::customerManage:
        return PermissionGroup::customers;
    case Permission::customerCollect:
        return PermissionGroup::customers;
    case Permission::reportView:
        return PermissionGroup::reports;
    case Permission::reportViewAll:
        return PermissionGroup::reports;
    case Permission::adminMenu:
        return PermissionGroup::admin;
    case Permission::adminTables:
        return PermissionGroup::admin;
    case Permission::adminUsers:
        return PermissionGroup::admin;
    case Permission::adminPrinters:
        return PermissionGroup::admin;
    case Permission::adminSettings:
        return PermissionGroup::admin;
    // Another key prefix without a group of its own; online orders are listed under admin.
    case Permission::onlineOrdersManage:
        return PermissionGroup::admin;
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it also gives the
    // function a return on every path.
    return PermissionGroup::admin;
}
