#include "shell/AppRoutes.h"

#include <gtest/gtest.h>

namespace {

PermissionSet holding(std::initializer_list<Permission> permissions)
{
    QStringList keys;
    for (Permission p : permissions)
        keys.append(permissionKey(p));
    return PermissionSet(keys, {});
}

PermissionSet allPermissionsSet()
{
    QStringList keys;
    for (Permission p : allPermissions())
        keys.append(permissionKey(p));
    return PermissionSet(keys, {});
}

} // namespace

TEST(AppRoutesTest, RedirectRulesAsATable)
{
    const PermissionSet manager = allPermissionsSet();
    const PermissionSet waiter = holding({Permission::ticketOpen, Permission::itemVoid});
    const PermissionSet printersOnly = holding({Permission::adminPrinters});
    const PermissionSet reports = holding({Permission::reportView});
    struct Case
    {
        const char* path;
        bool setup;
        std::optional<PermissionSet> user;
        DeviceMode mode;
        const char* expected; // nullptr: stays
    };
    const Case cases[] = {
        // setup first, even for a direct "/login"
        {"/", false, std::nullopt, DeviceMode::hub, "/setup"},
        {"/login", false, std::nullopt, DeviceMode::hub, "/setup"},
        {"/tables", false, manager, DeviceMode::hub, "/setup"},
        {"/setup", false, std::nullopt, DeviceMode::hub, nullptr},
        // nobody signed in
        {"/", true, std::nullopt, DeviceMode::hub, "/login"},
        {"/setup", true, std::nullopt, DeviceMode::hub, "/login"},
        {"/settings/design", true, std::nullopt, DeviceMode::hub, "/login"},
        {"/login", true, std::nullopt, DeviceMode::hub, nullptr},
        // signed in
        {"/login", true, waiter, DeviceMode::hub, "/tables"},
        {"/setup", true, waiter, DeviceMode::hub, "/tables"},
        {"/tables/t1", true, waiter, DeviceMode::hub, nullptr},
        {"/customers", true, waiter, DeviceMode::hub, nullptr},
        // waiter devices
        {"/sales", true, manager, DeviceMode::waiter, "/tables"},
        {"/sales/abc", true, manager, DeviceMode::waiter, "/tables"},
        {"/tables/reservations", true, manager, DeviceMode::waiter, "/tables"},
        {"/tables/t1", true, manager, DeviceMode::waiter, nullptr},
        {"/settings/app", true, manager, DeviceMode::waiter, nullptr},
        {"/salesx", true, manager, DeviceMode::waiter, nullptr},
        {"/sales", true, manager, DeviceMode::terminal, nullptr},
        // finance and settings
        {"/finance", true, waiter, DeviceMode::hub, "/tables"},
        {"/finance", true, reports, DeviceMode::hub, nullptr},
        {"/settings/app", true, waiter, DeviceMode::hub, "/tables"},
        {"/settings", true, reports, DeviceMode::hub, "/tables"},
        {"/settings", true, printersOnly, DeviceMode::hub, nullptr},
        {"/settings/printers", true, printersOnly, DeviceMode::hub, nullptr},
        {"/settings/app", true, printersOnly, DeviceMode::hub, nullptr},
        {"/settings/design", true, printersOnly, DeviceMode::hub, nullptr},
        {"/settings/users", true, printersOnly, DeviceMode::hub, "/settings"},
        {"/settings/lan", true, printersOnly, DeviceMode::hub, "/settings"},
        {"/settings/receipt-design", true, printersOnly, DeviceMode::hub, nullptr},
        {"/settings/users", true, manager, DeviceMode::hub, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " setup=" << c.setup << " user=" << c.user.has_value()
                                        << " mode=" << enumCode(c.mode).toStdString());
        const std::optional<QString> target =
            redirectFor(QString::fromLatin1(c.path), {c.setup, c.user, c.mode});
        if (c.expected)
            EXPECT_EQ(target, QString::fromLatin1(c.expected));
        else
            EXPECT_FALSE(target.has_value()) << target->toStdString();
    }
}

TEST(AppRoutesTest, RoutesMatchWithTheirParametersAndReservationsBeforeATableId)
{
    const std::optional<RouteMatch> reservations = matchRoute(QStringLiteral("/tables/reservations"));
    ASSERT_TRUE(reservations);
    EXPECT_EQ(reservations->id, RouteId::reservations);

    const std::optional<RouteMatch> table = matchRoute(QStringLiteral("/tables/t-9?guests=4"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->id, RouteId::tableOrder);
    EXPECT_EQ(table->params.value(QStringLiteral("tableId")), QStringLiteral("t-9"));
    EXPECT_EQ(table->guests(), 4);
    EXPECT_EQ(table->pageKey(), QStringLiteral("table-order-t-9"));
    EXPECT_EQ(matchRoute(QStringLiteral("/tables/t-9?guests=many"))->guests(), std::nullopt);
    EXPECT_EQ(matchRoute(QStringLiteral("/tables/t-9"))->guests(), std::nullopt);

    EXPECT_EQ(matchRoute(salesTicketPath(QStringLiteral("k1")))->pageKey(), QStringLiteral("takeaway-k1"));
    EXPECT_EQ(matchRoute(QStringLiteral("/sales"))->pageKey(), QStringLiteral("quick-sale"));
    EXPECT_EQ(matchRoute(QStringLiteral("/customers/c2"))->pageKey(), QStringLiteral("customer-c2"));
    EXPECT_FALSE(matchRoute(QStringLiteral("/nowhere")));
    EXPECT_FALSE(matchRoute(QStringLiteral("/settings/design/extra")));
    EXPECT_TRUE(matchRoute(QStringLiteral("/login"))->inShell() == false);
    EXPECT_TRUE(matchRoute(QStringLiteral("/finance"))->inShell());
    EXPECT_EQ(routeTable().size(), 27u);
}

TEST(AppRoutesTest, ResolutionFollowsRedirectsAndStopsAfterFive)
{
    const RouteResolution start =
        resolveLocation(QStringLiteral("/"), RedirectInputs{true, std::nullopt, DeviceMode::hub});
    EXPECT_EQ(start.location, QStringLiteral("/login"));
    ASSERT_TRUE(start.match);
    EXPECT_EQ(start.match->id, RouteId::login);

    // A chain of redirects: five are followed, the sixth ends on the error page.
    auto chain = [](int length) {
        return [length](const QString& path) -> std::optional<QString> {
            const int step = path.mid(QStringLiteral("/step").size()).toInt();
            if (path.startsWith(QStringLiteral("/step")) && step < length)
                return QStringLiteral("/step%1").arg(step + 1);
            if (path == QStringLiteral("/step%1").arg(length))
                return QStringLiteral("/tables");
            return std::nullopt;
        };
    };
    const RouteResolution five = resolveLocation(QStringLiteral("/step1"), chain(5));
    EXPECT_EQ(five.redirects, 5);
    EXPECT_EQ(five.location, QStringLiteral("/tables"));
    EXPECT_TRUE(five.match);
    const RouteResolution six = resolveLocation(QStringLiteral("/step1"), chain(6));
    EXPECT_FALSE(six.match);

    const RouteResolution unknown = resolveLocation(
        QStringLiteral("/nowhere"), RedirectInputs{true, allPermissionsSet(), DeviceMode::hub});
    EXPECT_FALSE(unknown.match);
    // A query survives when nothing redirects.
    const RouteResolution table = resolveLocation(
        QStringLiteral("/tables/t1?guests=2"), RedirectInputs{true, allPermissionsSet(), DeviceMode::waiter});
    EXPECT_EQ(table.location, QStringLiteral("/tables/t1?guests=2"));
    EXPECT_EQ(table.match->guests(), 2);
}
