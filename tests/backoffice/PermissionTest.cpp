/*
 * Pins down the permission catalogue and the rules computed from it. The first tests fix the text
 * keys, groups, order and labels, and the default roles are then checked against the same list.
 * The last two combine a role's keys with a member's own overrides in a PermissionSet. Keys are
 * stored as text, so a changed key would no longer match data already saved.
 */
#include "backoffice/Permission.h"

#include "backoffice/DefaultRolePermissions.h"
#include "backoffice/PermissionLabels.h"
#include "backoffice/PermissionSet.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(PermissionTest, KeysAreUniqueAndRoundTripThroughByKey)
{
    // The count is fixed on purpose: adding or removing a permission fails here until the
    // expectations are updated.
    ASSERT_EQ(allPermissions().size(), 31);
    QSet<QString> keys;
    for (Permission permission : allPermissions()) {
        const QString key = permissionKey(permission);
        SCOPED_TRACE(key.toStdString());
        // The set swallows duplicates, so two permissions sharing a key would leave fewer than 31
        // entries at the end.
        keys.insert(key);
        // Looking up the key must lead back to the same permission, which ties both directions of
        // the mapping together.
        EXPECT_EQ(permissionByKey(key), permission);
    }
    EXPECT_EQ(keys.size(), 31);
}

TEST(PermissionTest, KeysAndGroupsAreTheStoredOnes)
{
    // The keys are written out as literals because the round trip above would still pass if a key
    // were renamed in both directions.
    struct Case
    {
        Permission permission;
        const char* key;
        PermissionGroup group;
    };
    const Case cases[] = {
        {Permission::ticketOpen, "ticket.open", PermissionGroup::ticket},
        {Permission::ticketViewOthers, "ticket.view_others", PermissionGroup::ticket},
        {Permission::itemVoidSent, "item.void_sent", PermissionGroup::items},
        {Permission::cashDrawer, "cash.drawer", PermissionGroup::payment},
        {Permission::workPeriodManage, "work_period.manage", PermissionGroup::payment},
        {Permission::customerCollect, "customer.collect", PermissionGroup::customers},
        {Permission::reportViewAll, "report.view_all", PermissionGroup::reports},
        {Permission::adminSettings, "admin.settings", PermissionGroup::admin},
        {Permission::onlineOrdersManage, "online.manage", PermissionGroup::admin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(permissionKey(c.permission), QLatin1String(c.key));
        EXPECT_EQ(permissionGroup(c.permission), c.group);
    }
    // First and last anchor the declaration order, which other code relies on when it returns
    // permissions in sequence.
    EXPECT_EQ(allPermissions().first(), Permission::ticketOpen);
    EXPECT_EQ(allPermissions().last(), Permission::onlineOrdersManage);
}

TEST(PermissionTest, ByKeyIsExactAndCaseSensitive)
{
    // Each text is a near miss: a longer form of "online.manage", an enumerator's name, a capital
    // letter, a trailing blank, nothing at all, and a bare prefix. None may be trimmed, folded or
    // completed into a match.
    for (const char* text :
         {"online_orders.manage", "onlineOrdersManage", "Ticket.open", "ticket.open ", "", "ticket"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(permissionByKey(QString::fromLatin1(text)).has_value());
    }
}

TEST(PermissionTest, LabelsFollowTheLanguage)
{
    // The same permission is asked for in both languages, so a label that ignored the language
    // argument would fail one of the two.
    EXPECT_EQ(permissionLabel(Permission::itemGift, AppLanguage::en), QStringLiteral("Complimentary item"));
    EXPECT_EQ(permissionLabel(Permission::itemGift, AppLanguage::tr), QStringLiteral("İkram"));
    EXPECT_EQ(permissionLabel(Permission::onlineOrdersManage, AppLanguage::tr),
              QStringLiteral("Online sipariş yönetimi"));
    EXPECT_EQ(permissionLabel(Permission::ticketViewOthers, AppLanguage::en),
              QStringLiteral("View others' tickets"));
    EXPECT_EQ(permissionGroupLabel(PermissionGroup::payment, AppLanguage::en),
              QStringLiteral("Payment & cash"));
    EXPECT_EQ(permissionGroupLabel(PermissionGroup::customers, AppLanguage::tr), QStringLiteral("Cari"));
    // Six groups, running from ticket to admin.
    ASSERT_EQ(allPermissionGroups().size(), 6);
    EXPECT_EQ(allPermissionGroups().first(), PermissionGroup::ticket);
    EXPECT_EQ(allPermissionGroups().last(), PermissionGroup::admin);
}

TEST(PermissionTest, SystemRoleDefaults)
{
    const auto& defaults = defaultRolePermissions();
    ASSERT_EQ(defaults.size(), 3);
    EXPECT_EQ(defaults[0].systemKey, QStringLiteral("manager"));
    // The lists are compared whole, so the manager must hold each permission and in declaration
    // order. A newly declared permission has to reach this role too.
    EXPECT_EQ(defaults[0].permissions, allPermissions());
    EXPECT_EQ(defaults[1].systemKey, QStringLiteral("cashier"));
    // The cashier's list is checked by its size and a few members: viewing others' tickets is in,
    // reopening a ticket is not.
    EXPECT_EQ(defaults[1].permissions.size(), 15);
    EXPECT_TRUE(defaults[1].permissions.contains(Permission::ticketViewOthers));
    EXPECT_FALSE(defaults[1].permissions.contains(Permission::ticketReopen));
    EXPECT_EQ(defaults[1].permissions.last(), Permission::reportView);
    EXPECT_EQ(defaults[2].systemKey, QStringLiteral("waiter"));
    // The waiter's list is short enough to be compared in full, order included.
    EXPECT_EQ(defaults[2].permissions,
              (QList<Permission>{Permission::ticketOpen, Permission::ticketAddItems,
                                 Permission::ticketSendToKitchen, Permission::ticketRequestBill,
                                 Permission::itemVoid}));
}

TEST(PermissionSetTest, RoleMinusDenyPlusAllow)
{
    // The first argument holds the role's keys, the second the member's overrides, where false
    // denies and true allows. payment.take is denied and drops out, ticket.open is allowed twice
    // and stays once, admin.users is added, and denying cash.drawer changes nothing because the
    // role lacks it.
    const PermissionSet set(
        {QStringLiteral("payment.take"), QStringLiteral("report.view"), QStringLiteral("ticket.open")},
        {{QStringLiteral("payment.take"), false},
         {QStringLiteral("ticket.open"), true},
         {QStringLiteral("admin.users"), true},
         {QStringLiteral("cash.drawer"), false}});
    EXPECT_EQ(set.keys(), (QSet<QString>{QStringLiteral("report.view"), QStringLiteral("ticket.open"),
                                         QStringLiteral("admin.users")}));
    EXPECT_FALSE(set.has(Permission::paymentTake));
    EXPECT_FALSE(set.has(Permission::cashDrawer));
    EXPECT_TRUE(set.has(Permission::adminUsers));
    EXPECT_TRUE(set.has(Permission::reportView));
}

TEST(PermissionSetTest, OverridesAloneAndUnknownKeys)
{
    // An allow works without any role key behind it.
    const PermissionSet allowOnly({}, {{QStringLiteral("admin.users"), true}});
    EXPECT_EQ(allowOnly.keys(), QSet<QString>{QStringLiteral("admin.users")});

    // An unknown key from a newer build is carried but grants nothing.
    const PermissionSet unknown({QStringLiteral("future.thing")},
                                {{QStringLiteral("online_orders.manage"), true}});
    // Both unknown keys are kept, one from the role and one from the override, yet has() is false
    // for each known permission.
    EXPECT_EQ(unknown.keys().size(), 2);
    for (Permission permission : allPermissions())
        EXPECT_FALSE(unknown.has(permission));

    // A default-constructed set is empty and so grants nothing.
    EXPECT_TRUE(PermissionSet().keys().isEmpty());
}
