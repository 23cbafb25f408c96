/*
 * Checks which shell sections a device mode and a user's permissions make visible, and which
 * section a location selects. Visible sections are compared as lists of names, so their order
 * counts too.
 */
#include "shell/ShellSection.h"

#include "backoffice/Permission.h"

#include <gtest/gtest.h>

namespace {

// Optional to match the parameter under test, where nullopt means nobody is signed in, unlike a
// user with few permissions.
std::optional<PermissionSet> holding(std::initializer_list<Permission> permissions)
{
    QStringList keys;
    for (Permission p : permissions)
        keys.append(permissionKey(p));
    return PermissionSet(keys, {});
}

QStringList names(const QList<ShellSection>& sections)
{
    QStringList list;
    for (ShellSection s : sections)
        list.append(shellSectionName(s));
    return list;
}

} // namespace

TEST(ShellSectionTest, SectionsFollowTheDeviceModeAndPermissions)
{
    struct Case
    {
        const char* what;
        DeviceMode mode;
        std::optional<PermissionSet> user;
        QStringList expected;
    };
    // The mode limits what permissions can add: reportView brings reports and finance on the hub,
    // but neither on a waiter device, where adminMenu still adds settings. Without a user, the hub
    // keeps tables, sales and online.
    const Case cases[] = {
        {"waiter device, waiter", DeviceMode::waiter, holding({Permission::ticketOpen}), {"tables"}},
        {"waiter device, admin",
         DeviceMode::waiter,
         holding({Permission::adminMenu, Permission::reportView}),
         {"tables", "settings"}},
        {"reports without admin",
         DeviceMode::hub,
         holding({Permission::reportView}),
         {"tables", "sales", "online", "reports", "finance"}},
        {"accounts",
         DeviceMode::terminal,
         holding({Permission::customerView}),
         {"tables", "sales", "online", "customers"}},
        {"nobody", DeviceMode::hub, std::nullopt, {"tables", "sales", "online"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(visibleShellSections(c.mode, c.user)), c.expected);
    }
}

TEST(ShellSectionTest, TheSelectedEntryFollowsTheLocation)
{
    const QList<ShellSection> all = allShellSections();
    const QList<ShellSection> noSettings{ShellSection::tables, ShellSection::sales};
    EXPECT_EQ(selectedShellSection(QStringLiteral("/tables/t1?guests=2"), all), ShellSection::tables);
    EXPECT_EQ(selectedShellSection(QStringLiteral("/settings/users"), all), ShellSection::settings);
    // A section's path must match as a whole segment: "/salesx" merely begins like "/sales", so
    // the selection falls back to tables.
    EXPECT_EQ(selectedShellSection(QStringLiteral("/salesx"), all), ShellSection::tables);
    // The location names a real section, but one absent from the given list, so tables is selected
    // again.
    EXPECT_EQ(selectedShellSection(QStringLiteral("/settings/users"), noSettings), ShellSection::tables);
    EXPECT_EQ(sectionForLocation(QStringLiteral("/sales/k1")), ShellSection::sales);
    EXPECT_EQ(shellSectionLabel(ShellSection::customers, true), QStringLiteral("Cari"));
    EXPECT_EQ(shellSectionLabel(ShellSection::sales, false), QStringLiteral("Quick Sale"));
}
