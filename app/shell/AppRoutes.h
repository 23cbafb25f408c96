#pragma once

#include "backoffice/Permission.h"
#include "backoffice/PermissionSet.h"
#include "core/enums/DeviceMode.h"

#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <span>

// Every screen of the application, by its path. The screens belong to their subsystems; this
// names their paths, parameters and guards only.
enum class RouteId
{
    setup,
    login,
    tables,
    reservations,
    tableOrder,  // "/tables/:tableId", query "guests"
    quickSale,   // "/sales"
    salesTicket, // "/sales/:ticketId"
    online,
    customers,
    customer, // "/customers/:customerId"
    reports,
    finance,
    settings,
    settingsDesign,
    settingsCategories,
    settingsProducts,
    settingsModifiers,
    settingsTables,
    settingsUsers,
    settingsRoles,
    settingsPrinters,
    settingsLan,
    settingsPrintRoutes,
    settingsCurrency,
    settingsIntegrations,
    settingsApp,
    settingsReceiptDesign,
};

struct RouteDefinition
{
    RouteId id;
    const char* pattern; // segments starting with ":" are parameters
    bool inShell;        // shown inside the signed-in shell
    // The admin permission a settings page needs besides the general settings rule.
    std::optional<Permission> settingsPermission;
};

// In matching order: "/tables/reservations" comes before "/tables/:tableId".
[[nodiscard]] std::span<const RouteDefinition> routeTable();
[[nodiscard]] const RouteDefinition& routeDefinition(RouteId id);

struct RouteMatch
{
    RouteId id;
    QString path;                   // the location without its query
    QHash<QString, QString> params; // "tableId", "ticketId", "customerId"
    QUrlQuery query;

    [[nodiscard]] bool inShell() const { return routeDefinition(id).inShell; }
    // Tells two screens of one route apart ("table-order-" + table id, "quick-sale",
    // "takeaway-" + ticket id, "customer-" + customer id): a navigation between two of them
    // builds a fresh screen. Empty for the other routes.
    [[nodiscard]] QString pageKey() const;
    // The "guests" query of a table route as a whole number; none when absent or not a number.
    [[nodiscard]] std::optional<int> guests() const;
};

// The route of a location ("/tables/t1?guests=3"); none when no route has that path.
[[nodiscard]] std::optional<RouteMatch> matchRoute(const QString& location);

// What the redirect rules look at.
struct RedirectInputs
{
    bool setupCompleted = false;
    // The signed-in member's effective permissions; none while nobody is signed in.
    std::optional<PermissionSet> signedIn;
    DeviceMode deviceMode = DeviceMode::hub;
};

// Where the path (without query) must go instead, or none when it stays: unfinished setup to
// "/setup", nobody signed in to "/login", "/setup" and "/login" once signed in to "/tables",
// quick sales and reservations away from waiter devices, "/finance" without reportView, and the
// settings pages without their admin permission.
[[nodiscard]] std::optional<QString> redirectFor(const QString& path, const RedirectInputs& inputs);

// Where a navigation ends: the location after the redirects, and its route; or the error page
// when no route has the path or the redirects go on for more than `redirectLimit` steps.
struct RouteResolution
{
    QString location;
    std::optional<RouteMatch> match; // none: the error page
    int redirects = 0;
};

inline constexpr int redirectLimit = 5;

[[nodiscard]] RouteResolution resolveLocation(
    const QString& location,
    const std::function<std::optional<QString>(const QString& path)>& redirect);
[[nodiscard]] RouteResolution resolveLocation(const QString& location, const RedirectInputs& inputs);

// "/sales/" + ticket id.
[[nodiscard]] QString salesTicketPath(const QString& ticketId);
