#pragma once

#include "backoffice/PermissionGroup.h"

#include <QList>
#include <QString>

#include <optional>

// Declaration order is the listing order everywhere (role editor, the manager's default set,
// lookups by key). Each value is stored under its key, which is not derived from its name.
enum class Permission
{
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
    onlineOrdersManage,
};

// The 31 values in declaration order.
[[nodiscard]] const QList<Permission>& allPermissions();
// The stored key, e.g. "online.manage" for onlineOrdersManage.
[[nodiscard]] QString permissionKey(Permission permission);
[[nodiscard]] PermissionGroup permissionGroup(Permission permission);
// Exact, case-sensitive match on the stored key; none for any other text (rows that arrive
// through synchronisation may hold keys this build does not know).
[[nodiscard]] std::optional<Permission> permissionByKey(const QString& key);
