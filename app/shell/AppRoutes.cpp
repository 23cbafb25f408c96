/*
 * Turns a location string into a screen, or into another location when the user may not go there.
 * One constant table drives both halves: matchRoute compares a path with its patterns segment by
 * segment, and redirectFor looks up the permission of a settings page in it. resolveLocation joins
 * them, asking the redirect rule again after each hop and matching only the location where the
 * hops stop. Nothing here keeps state between calls, so the same location and inputs give the same
 * result.
 */
#include "shell/AppRoutes.h"

#include <QStringList>

#include <array>

namespace {

using P = Permission;

// The count must equal the number of rows: a larger one would still compile and leave zeroed
// entries, whose empty pattern matches a location without segments. The optional permission is
// read by redirectFor alone; matchRoute ignores it.
const std::array<RouteDefinition, 27> routes{{
    {RouteId::setup, "/setup", false, std::nullopt},
    {RouteId::login, "/login", false, std::nullopt},
    {RouteId::tables, "/tables", true, std::nullopt},
    {RouteId::reservations, "/tables/reservations", true, std::nullopt},
    {RouteId::tableOrder, "/tables/:tableId", true, std::nullopt},
    {RouteId::quickSale, "/sales", true, std::nullopt},
    {RouteId::salesTicket, "/sales/:ticketId", true, std::nullopt},
    {RouteId::online, "/online", true, std::nullopt},
    {RouteId::customers, "/customers", true, std::nullopt},
    {RouteId::customer, "/customers/:customerId", true, std::nullopt},
    {RouteId::reports, "/reports", true, std::nullopt},
    {RouteId::finance, "/finance", true, std::nullopt},
    {RouteId::settings, "/settings", true, std::nullopt},
    {RouteId::settingsDesign, "/settings/design", true, std::nullopt},
    {RouteId::settingsCategories, "/settings/categories", true, P::adminMenu},
    {RouteId::settingsProducts, "/settings/products", true, P::adminMenu},
    {RouteId::settingsModifiers, "/settings/modifiers", true, P::adminMenu},
    {RouteId::settingsTables, "/settings/tables", true, P::adminTables},
    {RouteId::settingsUsers, "/settings/users", true, P::adminUsers},
    {RouteId::settingsRoles, "/settings/roles", true, P::adminUsers},
    {RouteId::settingsPrinters, "/settings/printers", true, P::adminPrinters},
    {RouteId::settingsLan, "/settings/lan", true, P::adminSettings},
    {RouteId::settingsPrintRoutes, "/settings/print-routes", true, P::adminPrinters},
    {RouteId::settingsCurrency, "/settings/currency", true, P::adminSettings},
    {RouteId::settingsIntegrations, "/settings/integrations", true, P::adminSettings},
    {RouteId::settingsApp, "/settings/app", true, std::nullopt},
    {RouteId::settingsReceiptDesign, "/settings/receipt-design", true, P::adminPrinters},
}};

// Holding one of these is enough to open "/settings". A permission newly used in the table belongs
// here too, or a member holding only that one is sent to "/tables" before the page's own check is
// reached.
const std::array<Permission, 5> adminPermissions{P::adminMenu, P::adminTables, P::adminUsers,
                                                 P::adminPrinters, P::adminSettings};

QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Pattern and path must have equally many segments, so a pattern never matches a mere prefix.
// "/customers/:customerId" against "customers", "c7" yields customerId = "c7"; fixed segments
// compare case-sensitively.
std::optional<QHash<QString, QString>> matchPattern(const RouteDefinition& route, const QStringList& segments)
{
    const QStringList pattern = segmentsOf(QString::fromLatin1(route.pattern));
    if (pattern.size() != segments.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i].startsWith(QLatin1Char(':')))
            params.insert(pattern[i].mid(1), segments[i]);
        else if (pattern[i] != segments[i])
            return std::nullopt;
    }
    return params;
}

// The added slash keeps "/salesman" from counting as below "/sales". The prefix itself does not
// count either, so callers compare it separately.
bool startsWithSegment(const QString& path, const QString& prefix)
{
    return path.startsWith(prefix + QLatin1Char('/'));
}

} // namespace

std::span<const RouteDefinition> routeTable() { return routes; }

const RouteDefinition& routeDefinition(RouteId id)
{
    for (const RouteDefinition& route : routes) {
        if (route.id == id)
            return route;
    }
    // Reached only when an enumerator has no row in the table. Release builds, where the assertion
    // is compiled out, fall back to the setup row.
    Q_ASSERT(false);
    return routes.front();
}

QString RouteMatch::pageKey() const
{
    // The prefixes keep equal ids of different routes apart: table 5 gives "table-order-5", ticket
    // 5 gives "takeaway-5".
    switch (id) {
    case RouteId::tableOrder:
        return QStringLiteral("table-order-") + params.value(QStringLiteral("tableId"));
    case RouteId::quickSale:
        return QStringLiteral("quick-sale");
    case RouteId::salesTicket:
        return QStringLiteral("takeaway-") + params.value(QStringLiteral("ticketId"));
    case RouteId::customer:
        return QStringLiteral("customer-") + params.value(QStringLiteral("customerId"));
    default:
        return {};
    }
}

std::optional<int> RouteMatch::guests() const
{
    if (!query.hasQueryItem(QStringLiteral("guests")))
        return std::nullopt;
    bool ok = false;
    // toInt clears ok for an empty value, for "3.5" and for a number beyond int, so these count as
    // no guest number.
    const int value = query.queryItemValue(QStringLiteral("guests")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<RouteMatch> matchRoute(const QString& location)
{
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? location : location.left(mark);
    const QStringList segments = segmentsOf(path);
    // The first matching row wins, so a fixed path must stand above a parameter pattern of the
    // same length.
    for (const RouteDefinition& route : routes) {
        if (auto params = matchPattern(route, segments)) {
            RouteMatch match{route.id, path, std::move(*params), {}};
            if (mark >= 0)
                match.query = QUrlQuery(location.mid(mark + 1));
            return match;
        }
    }
    return std::nullopt;
}

std::optional<QString> redirectFor(const QString& path, const RedirectInputs& inputs)
{
    const QString setup = QStringLiteral("/setup");
    const QString login = QStringLiteral("/login");
    const QString tables = QStringLiteral("/tables");
    // The order of the rules matters: setup comes before sign-in, and the permissions can be
    // dereferenced only once signedIn is known to hold a value. Each rule lets its own target
    // through, which is what ends the loop in resolveLocation.
    if (!inputs.setupCompleted)
        return path == setup ? std::nullopt : std::optional(setup);
    if (!inputs.signedIn)
        return path == login ? std::nullopt : std::optional(login);
    const PermissionSet& permissions = *inputs.signedIn;
    if (path == setup || path == login)
        return tables;
    if (inputs.deviceMode == DeviceMode::waiter &&
        (path == QLatin1String("/sales") || startsWithSegment(path, QStringLiteral("/sales")) ||
         path == QLatin1String("/tables/reservations")))
        return tables;
    if (path == QLatin1String("/finance") && !permissions.has(Permission::reportView))
        return tables;
    const QString settings = QStringLiteral("/settings");
    if (path != settings && !startsWithSegment(path, settings))
        return std::nullopt;
    // The general settings rule. It sends to "/tables" rather than "/settings", because
    // "/settings" itself is subject to this rule and would redirect to itself.
    const bool anyAdmin = std::any_of(adminPermissions.begin(), adminPermissions.end(),
                                      [&](Permission p) { return permissions.has(p); });
    if (!anyAdmin)
        return tables;
    // A member with only adminTables who opens "/settings/users" goes to "/settings", which stays
    // because the general rule already passed. Rows without a permission need nothing more than
    // that rule.
    for (const RouteDefinition& route : routes) {
        if (route.settingsPermission && path == QLatin1String(route.pattern) &&
            !permissions.has(*route.settingsPermission))
            return settings;
    }
    return std::nullopt;
}

RouteResolution resolveLocation(const QString& location,
                                const std::function<std::optional<QString>(const QString& path)>& redirect)
{
    RouteResolution resolution;
    resolution.location = location;
    for (;;) {
        const qsizetype mark = resolution.location.indexOf(QLatin1Char('?'));
        const QString path = mark < 0 ? resolution.location : resolution.location.left(mark);
        // The rule sees the path without its query. A target replaces the whole location, so the
        // old query is dropped by a redirect.
        const std::optional<QString> target = redirect(path);
        if (!target || *target == resolution.location)
            break;
        // The count rises before the test: five redirects are followed, and a sixth returns with
        // redirects = 6, the fifth target as location and no match. Without the limit, two rules
        // pointing at each other would loop forever.
        if (++resolution.redirects > redirectLimit)
            return resolution; // the error page
        resolution.location = *target;
    }
    resolution.match = matchRoute(resolution.location);
    return resolution;
}

RouteResolution resolveLocation(const QString& location, const RedirectInputs& inputs)
{
    // Capturing by reference is enough, since the callback is used only during this call.
    return resolveLocation(location, [&inputs](const QString& path) { return redirectFor(path, inputs); });
}

// The id has to be a single non-empty segment: a "/" in it would add a segment and a "?" would
// start the query, and matchRoute would then not read the same id back.
QString salesTicketPath(const QString& ticketId) { return QStringLiteral("/sales/") + ticketId; }
