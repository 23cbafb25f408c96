/*
 * Splits the lines of a ticket into kitchen jobs by print route and stores one job per route and
 * printer. storeKitchenJobs does the work: groupByRoute finds a route for each line, the routes'
 * settings decide whether the event prints and where, and the group's lines are written as JSON
 * into each job. enqueueKitchenJobs is the same with the status "pending", returning only the ids.
 * Reads and inserts go through the connection the caller passes, and nothing here opens a
 * transaction.
 */
#include "printing/KitchenRouting.h"

#include "core/json/JsonWriter.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/TicketsTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintRouteSettings.h"
#include "printing/PrintingRepository.h"
#include "printing/SqlInList.h"

#include <QHash>

namespace {

// The lines that share one route. A routeId of nullopt collects the lines for which neither the
// product nor its category names a route; two empty optionals compare equal, so these form a
// single group.
struct RouteGroup
{
    std::optional<QString> routeId;
    QList<KitchenItemPayload> items;
};

// Lines grouped by route in the order routes first appear, lines in their order inside a group.
QList<RouteGroup> groupByRoute(Connection& connection, const QList<KitchenItemPayload>& items)
{
    // Each id is kept once. Besides shorter queries, this puts a product into just one chunk,
    // which the newest-link rule below relies on.
    QStringList productIds;
    for (const KitchenItemPayload& item : items) {
        if (!productIds.contains(item.productId))
            productIds.append(item.productId);
    }

    // Deleted products and categories still route the lines they made.
    QHash<QString, QString> categoryOfProduct;
    forEachInChunk(productIds, [&](const QString& in, const SqlParams& params) {
        for (const ResultRow& row : connection.query(
                 QStringLiteral("SELECT id, category_id FROM products WHERE id IN (%1)").arg(in), params))
            categoryOfProduct.insert(row.at(0).toText(), row.at(1).toText());
    });
    QStringList categoryIds;
    for (const QString& category : std::as_const(categoryOfProduct)) {
        if (!categoryIds.contains(category))
            categoryIds.append(category);
    }
    // Categories with a null or empty route are left out here, so that their lines end up in the
    // group without route rather than in one with an empty id.
    QHash<QString, QString> routeOfCategory;
    forEachInChunk(categoryIds, [&](const QString& in, const SqlParams& params) {
        for (const ResultRow& row : connection.query(
                 QStringLiteral("SELECT id, default_print_route_id FROM categories WHERE id IN (%1) "
                                "AND default_print_route_id IS NOT NULL AND default_print_route_id <> ''")
                     .arg(in),
                 params))
            routeOfCategory.insert(row.at(0).toText(), row.at(1).toText());
    });
    // Of several live links of one product the newest wins.
    QHash<QString, QString> routeOfProduct;
    // Rows come oldest first and each insert overwrites the one before, so the last row stays:
    // links updated at 100 and 200 leave the one from 200. At equal times the greater id wins.
    // Turning the sort order round would make the oldest link win.
    forEachInChunk(productIds, [&](const QString& in, const SqlParams& params) {
        for (const ResultRow& row : connection.query(
                 QStringLiteral("SELECT product_id, route_id FROM product_print_routes "
                                "WHERE deleted_at IS NULL AND product_id IN (%1) ORDER BY updated_at, id")
                     .arg(in),
                 params))
            routeOfProduct.insert(row.at(0).toText(), row.at(1).toText());
    });

    QList<RouteGroup> groups;
    for (const KitchenItemPayload& item : items) {
        std::optional<QString> route;
        // The product's own link comes before its category's route. It isn't checked here whether
        // the route still exists, so a link to a deleted route still wins and doesn't fall back to
        // the category.
        if (const auto own = routeOfProduct.constFind(item.productId); own != routeOfProduct.constEnd()) {
            route = *own;
        } else if (const auto category = categoryOfProduct.constFind(item.productId);
                   category != categoryOfProduct.constEnd()) {
            if (const auto byCategory = routeOfCategory.constFind(*category);
                byCategory != routeOfCategory.constEnd())
                route = *byCategory;
        }
        // A linear search keeps the groups in the order of first appearance, which a hash would
        // lose. Each line goes into exactly one group, also when its product isn't found.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&route](const RouteGroup& g) { return g.routeId == route; });
        if (group == groups.end()) {
            groups.append(RouteGroup{route, {}});
            // Appending may move the list's storage and invalidate iterators, so the iterator is
            // taken afresh.
            group = groups.end() - 1;
        }
        group->items.append(item);
    }
    return groups;
}

} // namespace

KitchenTicketRef KitchenTicketRef::of(const Ticket& ticket)
{
    return KitchenTicketRef{ticket.ticketNo, ticket.tableId, ticket.type, ticket.deliveryName,
                            ticket.deliveryPhone};
}

// Holds neither route nor printer, so one payload serves each printer of a group. The table name
// and the lines are stored as they are now; later changes to the ticket don't alter a stored job.
QByteArray kitchenPayloadJson(const KitchenTicketRef& ticket,
                              const std::optional<QString>& tableName,
                              const QString& event,
                              const QList<KitchenItemPayload>& items,
                              qint64 sentAt,
                              const std::optional<QString>& userId)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key(QStringLiteral("ticketNo")).value(ticket.ticketNo);
    writer.key(QStringLiteral("table")).value(tableName);
    writer.key(QStringLiteral("type")).value(ticket.type);
    writer.key(QStringLiteral("deliveryName")).value(ticket.deliveryName);
    writer.key(QStringLiteral("deliveryPhone")).value(ticket.deliveryPhone);
    writer.key(QStringLiteral("userId")).value(userId);
    writer.key(QStringLiteral("sentAt")).value(sentAt);
    writer.key(QStringLiteral("event")).value(event);
    writer.key(QStringLiteral("items")).beginArray();
    for (const KitchenItemPayload& item : items)
        writeKitchenItemPayload(writer, item);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

QStringList enqueueKitchenJobs(Connection& connection,
                               const AppDatabase& database,
                               const KitchenTicketRef& ticket,
                               const QString& event,
                               const QList<KitchenItemPayload>& items,
                               qint64 sentAt,
                               const std::optional<QString>& userId)
{
    QStringList jobIds;
    for (const PrintJob& job : storeKitchenJobs(connection, database, ticket, event, items, sentAt, userId,
                                                PrintJobStatus::pending))
        jobIds.append(job.id);
    return jobIds;
}

// The number of jobs is the sum of printers over the groups whose settings accept the event. With
// one route on two printers and a group without printers, both accepting it, three jobs are
// stored. The result can be empty even when there are lines.
QList<PrintJob> storeKitchenJobs(Connection& connection,
                                 const AppDatabase& database,
                                 const KitchenTicketRef& ticket,
                                 const QString& event,
                                 const QList<KitchenItemPayload>& items,
                                 qint64 sentAt,
                                 const std::optional<QString>& userId,
                                 const QString& status)
{
    QList<PrintJob> jobs;
    if (items.isEmpty())
        return jobs;
    const QList<RouteGroup> groups = groupByRoute(connection, items);

    QStringList routeIds;
    // Groups have distinct routes, so no id appears twice. The group without route adds nothing
    // and takes its settings from the defaults below.
    for (const RouteGroup& group : groups) {
        if (group.routeId)
            routeIds.append(*group.routeId);
    }
    QList<PrintRoute> routes;
    // Deleted routes are filtered out, so they have no entry in settingsOfRoute.
    forEachInChunk(routeIds, [&](const QString& in, const SqlParams& params) {
        routes +=
            connection.select(database.printRoutes(),
                              QStringLiteral("WHERE deleted_at IS NULL AND id IN (%1)").arg(in), params);
    });
    const QHash<QString, PrintRouteSettings> settingsOfRoute =
        loadRouteSettings(connection, database, routes);

    // Stays empty for a ticket without table or when the row isn't found. The query has no filter
    // on deleted rows, so a deleted table still gives its name.
    std::optional<QString> tableName;
    if (ticket.tableId) {
        SqlParams params{SqlValue(*ticket.tableId)};
        const SqlValue name =
            connection.queryValue(QStringLiteral("SELECT name FROM dining_tables WHERE id = ?"), params);
        if (!name.isNull())
            tableName = name.toText();
    }

    for (const RouteGroup& group : groups) {
        // A group without route, or whose route is gone, has the defaults of no route.
        const auto stored =
            group.routeId ? settingsOfRoute.constFind(*group.routeId) : settingsOfRoute.constEnd();
        const PrintRouteSettings settings =
            stored != settingsOfRoute.constEnd() ? *stored : defaultRouteSettings(std::nullopt);
        // The whole group is skipped, for its printers and its lines alike; the other groups go
        // on.
        if (!settings.events.contains(event))
            continue;
        const QByteArray payload = kitchenPayloadJson(ticket, tableName, event, group.items, sentAt, userId);
        // Without printers the list gets a single nullopt, so one job is still stored, with no
        // printer set. An empty list would make the loop below store nothing and the lines would
        // be lost without a trace.
        const QList<std::optional<QString>> printers = [&settings] {
            QList<std::optional<QString>> ids;
            for (const QString& id : settings.printers)
                ids.append(id);
            if (ids.isEmpty())
                ids.append(std::nullopt);
            return ids;
        }();
        for (const std::optional<QString>& printerId : printers) {
            // A route that is gone is still recorded by its id on the job. The time in the payload
            // and the one passed for the job are the same sentAt.
            jobs.append(PrintingRepository::insertPrintJob(connection, database, PrintJobKind::kitchen,
                                                           printerId, std::nullopt, group.routeId, payload,
                                                           sentAt, status));
        }
    }
    return jobs;
}
