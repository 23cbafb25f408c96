/*
 * Builds the starting permissions of the three system roles once, on the first call, and returns
 * the same list afterwards; the manager takes whatever allPermissions() gives, while a new cashier
 * or waiter permission must be listed here.
 */
#include "backoffice/DefaultRolePermissions.h"

const QList<DefaultRolePermissions>& defaultRolePermissions()
{
    using P = Permission;
    static const QList<DefaultRolePermissions> defaults{
        {QStringLiteral("manager"), allPermissions()},
        {QStringLiteral("cashier"),
         {P::ticketOpen, P::ticketAddItems, P::ticketSendToKitchen, P::ticketRequestBill, P::ticketMove,
          P::ticketMerge, P::ticketSplit, P::ticketViewOthers, P::itemVoid, P::paymentTake,
          P::paymentToAccount, P::cashDrawer, P::customerView, P::customerCollect, P::reportView}},
        {QStringLiteral("waiter"),
         {P::ticketOpen, P::ticketAddItems, P::ticketSendToKitchen, P::ticketRequestBill, P::itemVoid}},
    };
    return defaults;
}
