/*
 * Holds the database side of printing: the job queue, and the printers and routes that jobs refer
 * to. Jobs are written directly on the connection, while printers, routes, settings and category
 * links go through the SyncWriteContext. A route is spread over its own row, a settings row and
 * the categories that point to it, so saving or deleting one changes several tables inside a
 * single transaction. Work that needs several steps runs as one lambda on one connection. The
 * watch methods pass the database the tables they depend on, a query, and the receiver's callback
 * for the result.
 */
#include "printing/PrintingRepository.h"

#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/LiveQuery.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "data/tables/ProductPrintRoutesTable.h"
#include "data/tables/SettingsTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/ReceiptPrinterKey.h"
#include "printing/SqlInList.h"
#include "sync/SyncWriteContext.h"

PrintingRepository::PrintingRepository(AppDatabase& database,
                                       SyncWriteContext& writer,
                                       std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_writer(writer)
    , m_clock(std::move(clock))
{
}

PrintJob PrintingRepository::insertPrintJob(Connection& connection,
                                            const AppDatabase& database,
                                            const QString& kind,
                                            const std::optional<QString>& printerId,
                                            const std::optional<QString>& id,
                                            const std::optional<QString>& routeId,
                                            const QByteArray& payloadJson,
                                            qint64 now,
                                            const QString& status)
{
    PrintJob row;
    // An empty id counts as no id, so a job never gets an empty key.
    row.id = id && !id->isEmpty() ? *id : newId();
    row.routeId = routeId;
    row.printerId = printerId;
    row.kind = kind;
    row.payloadJson = QString::fromUtf8(payloadJson);
    row.status = status;
    row.createdAt = now;
    row.updatedAt = now;
    PrintJobsCompanion job;
    job.id = row.id;
    job.routeId = row.routeId;
    job.printerId = row.printerId;
    job.kind = row.kind;
    job.payloadJson = row.payloadJson;
    job.status = row.status;
    job.createdAt = now;
    job.updatedAt = now;
    // A job that clashes with a unique key, as when the caller passes an id that is already
    // stored, is skipped without an error. The stored job then keeps its status and payload, and
    // the same id can be enqueued again without adding a second job. The returned row is the one
    // built above, not one read back, so in that case its fields can differ from the stored ones.
    connection.insert(database.printJobs(), job, InsertMode::OrIgnore);
    return row;
}

QCoro::Task<QString> PrintingRepository::enqueuePrintJob(QString kind,
                                                         std::optional<QString> printerId,
                                                         std::optional<QString> id,
                                                         std::optional<QString> routeId,
                                                         QByteArray payloadJson)
{
    // The clock is read before the work is handed over, so created_at is the time of the call even
    // if the insert has to wait. jobsWithStatus() sorts by this value.
    const qint64 now = m_clock->nowMs();
    const AppDatabase* database = &m_database;
    auto body = [=](Connection& connection) {
        return insertPrintJob(connection, *database, kind, printerId, id, routeId, payloadJson, now).id;
    };
    QString jobId = co_await m_database.run(std::move(body));
    co_return jobId;
}

QCoro::Task<void> PrintingRepository::updateJobStatus(QString id,
                                                      QString status,
                                                      std::optional<int> attempts,
                                                      std::optional<QString> lastError)
{
    PrintJobsCompanion changes;
    changes.status = status;
    // attempts is assigned only when a count is given, so otherwise the stored count stays.
    // lastError is assigned on each call: a change without an error replaces the text of an
    // earlier failure with none.
    if (attempts)
        changes.attempts = qint64(*attempts);
    changes.lastError = lastError;
    changes.updatedAt = m_clock->nowMs();
    SqlParams where{SqlValue(id)};
    auto writing = m_database.update(m_database.printJobs(), changes, QStringLiteral("id = ?"), where);
    co_await std::move(writing);
}

QCoro::Task<void> PrintingRepository::updateJobStatuses(QList<JobStatusChange> changes)
{
    const AppDatabase* database = &m_database;
    // All changes share one transaction, so they take effect together or not at all. They are
    // applied in list order: when an id occurs twice, the later change decides its status. Each
    // change brings its own time, unlike updateJobStatus(), which reads the clock.
    auto body = [database, changes = std::move(changes)](Connection& connection) {
        for (const JobStatusChange& change : changes) {
            PrintJobsCompanion values;
            values.status = change.status;
            if (change.attempts)
                values.attempts = qint64(*change.attempts);
            values.lastError = change.lastError;
            values.updatedAt = change.at;
            SqlParams where{SqlValue(change.id)};
            connection.update(database->printJobs(), values, u"id = ?", where);
        }
    };
    co_await m_database.transaction(std::move(body));
}

QCoro::Task<void> PrintingRepository::requeuePrintingJobs(std::optional<QStringList> only, QSet<QString> busy)
{
    const AppDatabase* database = &m_database;
    const qint64 now = m_clock->nowMs();
    auto body = [database, only = std::move(only), busy = std::move(busy), now](Connection& connection) {
        QStringList ids;
        // No list means all jobs that are marked as printing, whereas an empty list means no jobs
        // at all. The two must not be confused by a caller that builds the list.
        if (only) {
            ids = *only;
        } else {
            const SqlParams printing{SqlValue(PrintJobStatus::printing)};
            for (const PrintJob& job :
                 connection.select(database->printJobs(), u"WHERE status = ?", printing))
                ids.append(job.id);
        }
        // Jobs in busy keep their status even when the caller's list names them. With only = {a,
        // b, c}, busy = {b} and c already done, b is dropped here, c fails the status test of the
        // UPDATE, and just a returns to pending.
        ids.removeIf([&busy](const QString& id) { return busy.contains(id); });
        forEachInChunk(ids, [&](const QString& in, const SqlParams& idParams) {
            // The three fixed values come before the ids because parameters are bound in the order
            // of the question marks, and the IN list stands last in the statement.
            SqlParams params{SqlValue(PrintJobStatus::pending), SqlValue(now),
                             SqlValue(PrintJobStatus::printing)};
            params += idParams;
            // The status is tested again here because the ids may come from the caller and not
            // from the query above. Without the test, a finished job in the list would go back to
            // pending. Attempts and last error are not touched.
            connection.execute(
                QStringLiteral(
                    "UPDATE print_jobs SET status = ?, updated_at = ? WHERE status = ? AND id IN (%1)")
                    .arg(in),
                params);
        });
    };
    co_await m_database.transaction(std::move(body));
}

QCoro::Task<QList<PrintJob>> PrintingRepository::jobsWithStatus(QString status)
{
    SqlParams params{SqlValue(status)};
    // Oldest first, so a caller that works through the list keeps the order in which the jobs were
    // created.
    auto reading = m_database.select(m_database.printJobs(),
                                     QStringLiteral("WHERE status = ? ORDER BY created_at"), params);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<PrintJob>> PrintingRepository::jobById(QString id)
{
    SqlParams params{SqlValue(id)};
    auto reading = m_database.selectOne(m_database.printJobs(), QStringLiteral("WHERE id = ?"), params);
    co_return co_await std::move(reading);
}

QCoro::Task<void> PrintingRepository::retryJob(QString id)
{
    // The present status is not checked: a job goes back to pending from whatever status it has,
    // and its attempts start again at 0.
    co_await updateJobStatus(std::move(id), PrintJobStatus::pending, 0);
}

QCoro::Task<int> PrintingRepository::clearFinished()
{
    // Jobs in other statuses stay, so work that is waiting or printing is not lost. The rows are
    // really removed, unlike printers and routes, which are only marked with deleted_at.
    SqlParams params{SqlValue(PrintJobStatus::done), SqlValue(PrintJobStatus::skipped)};
    auto writing =
        m_database.execute(QStringLiteral("DELETE FROM print_jobs WHERE status IN (?, ?)"), params);
    co_return co_await std::move(writing);
}

QCoro::Task<std::optional<Printer>> PrintingRepository::printerById(QString id)
{
    // A soft-deleted printer gives the same empty result as an unknown id, so a job that still
    // names a removed printer finds none.
    SqlParams params{SqlValue(id)};
    auto reading = m_database.selectOne(m_database.printers(),
                                        QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), params);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<PrintRoute>> PrintingRepository::routeById(QString id)
{
    SqlParams params{SqlValue(id)};
    auto reading = m_database.selectOne(m_database.printRoutes(),
                                        QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), params);
    co_return co_await std::move(reading);
}

namespace {

QList<PrintRoute> liveRoutes(Connection& connection, const AppDatabase& database)
{
    return connection.select(database.printRoutes(), u"WHERE deleted_at IS NULL ORDER BY name");
}

// Sets one category's default route (or none) through the write path.
void setCategoryRoute(Connection& connection,
                      const AppDatabase& database,
                      SyncWriteContext& writer,
                      const QString& categoryId,
                      const std::optional<QString>& routeId)
{
    // Only the route column is assigned, so the category's name and other columns are not part of
    // this write.
    CategoriesCompanion changes;
    changes.defaultPrintRouteId = routeId;
    writer.recordUpsert(connection, database.categories(), changes, categoryId);
}

} // namespace

LiveQuery* PrintingRepository::watchPrinters(QObject* receiver,
                                             std::function<void(const QList<Printer>&)> onResult)
{
    AppDatabase& db = m_database;
    // The query holds a reference to the database and not to this repository, so it is the
    // database that has to outlive the watch.
    return db.watch(
        {db.printers()},
        [&db](Connection& connection) {
            return connection.select(db.printers(), u"WHERE deleted_at IS NULL ORDER BY name");
        },
        receiver, std::move(onResult));
}

LiveQuery* PrintingRepository::watchRoutes(QObject* receiver,
                                           std::function<void(const QList<PrintRoute>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.printRoutes()}, [&db](Connection& connection) { return liveRoutes(connection, db); }, receiver,
        std::move(onResult));
}

QCoro::Task<QList<Printer>> PrintingRepository::listPrinters()
{
    auto reading =
        m_database.select(m_database.printers(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<PrintRoute>> PrintingRepository::listRoutes()
{
    auto reading =
        m_database.select(m_database.printRoutes(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"));
    co_return co_await std::move(reading);
}

LiveQuery* PrintingRepository::watchRouteSettings(
    QObject* receiver,
    std::function<void(const QHash<QString, PrintRouteSettings>&)> onResult)
{
    AppDatabase& db = m_database;
    // Both tables are named because either can change the result alone: the settings hold the
    // stored options, and a route's own row supplies the printer when nothing is stored.
    return db.watch(
        {db.printRoutes(), db.settings()},
        [&db](Connection& connection) {
            return loadRouteSettings(connection, db, liveRoutes(connection, db));
        },
        receiver, std::move(onResult));
}

LiveQuery* PrintingRepository::watchRouteCategories(
    QObject* receiver,
    std::function<void(const QHash<QString, QSet<QString>>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.categories()},
        [](Connection& connection) {
            // Inverts the link from category to route. The rows (c1, r1), (c2, r1) and (c3, r2)
            // give r1: {c1, c2} and r2: {c3}. A route without categories has no entry, so a reader
            // has to take a missing key as an empty set.
            QHash<QString, QSet<QString>> byRoute;
            for (const ResultRow& row : connection.query(
                     QStringLiteral("SELECT id, default_print_route_id FROM categories "
                                    "WHERE deleted_at IS NULL AND default_print_route_id IS NOT NULL")))
                byRoute[row.at(1).toText()].insert(row.at(0).toText());
            return byRoute;
        },
        receiver, std::move(onResult));
}

LiveQuery* PrintingRepository::watchReceiptPrinterId(
    QObject* receiver,
    std::function<void(const std::optional<QString>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.settings()},
        [](Connection& connection) -> std::optional<QString> {
            SqlParams params{SqlValue(receiptPrinterKey)};
            const SqlValue value = connection.queryValue(
                QStringLiteral("SELECT value FROM settings WHERE key = ? AND deleted_at IS NULL "
                               "ORDER BY updated_at DESC LIMIT 1"),
                params);
            // Empty text has to count as no printer, because deletePrinter() clears this setting
            // by writing an empty value and leaves the row live.
            if (value.isNull() || value.toText().isEmpty())
                return std::nullopt;
            return value.toText();
        },
        receiver, std::move(onResult));
}

LiveQuery* PrintingRepository::watchCurrentBranch(QObject* receiver,
                                                  std::function<void(const std::optional<Branch>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.branches()},
        [&db](Connection& connection) {
            return connection.selectOne(db.branches(), u"WHERE deleted_at IS NULL LIMIT 1");
        },
        receiver, std::move(onResult));
}

LiveQuery* PrintingRepository::watchRecentJobs(QObject* receiver,
                                               std::function<void(const QList<PrintJob>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.printJobs()},
        [&db](Connection& connection) {
            // Jobs of every status are shown. Within the same millisecond created_at cannot order
            // them, so the higher rowid comes first.
            return connection.select(db.printJobs(), u"ORDER BY created_at DESC, rowid DESC LIMIT 8");
        },
        receiver, std::move(onResult));
}

QCoro::Task<QString> PrintingRepository::savePrinter(PrintersCompanion changes, std::optional<QString> id)
{
    co_return co_await m_writer.recordUpsert(m_database.printers(), changes, std::move(id));
}

void PrintingRepository::savePrintRoute(Connection& connection,
                                        const QString& routeId,
                                        const PrintRouteSettings& settings) const
{
    // Works on the caller's connection and opens no transaction, so that deletePrinter() and
    // saveRoute() can include it in theirs.
    const QString key = routeSettingsKey(routeId);
    SqlParams params{SqlValue(key)};
    // The newest live row of the key is rewritten under its own id, so repeated saves do not pile
    // up rows. Without such a row the upsert gets no id and adds one.
    const SqlValue existing = connection.queryValue(
        QStringLiteral(
            "SELECT id FROM settings WHERE key = ? AND deleted_at IS NULL ORDER BY updated_at DESC LIMIT 1"),
        params);
    SettingsCompanion changes;
    changes.key = key;
    changes.value = QString::fromUtf8(encodeRouteSettings(settings));
    m_writer.recordUpsert(connection, m_database.settings(), changes,
                          existing.isNull() ? std::nullopt : std::optional<QString>(existing.toText()));
}

QCoro::Task<QHash<QString, PrintRouteSettings>> PrintingRepository::loadAllRouteSettings()
{
    const AppDatabase* db = &m_database;
    auto read = [db](Connection& connection) {
        return loadRouteSettings(connection, *db,
                                 connection.select(db->printRoutes(), u"WHERE deleted_at IS NULL"));
    };
    co_return co_await m_database.run(std::move(read));
}

QCoro::Task<void> PrintingRepository::deletePrinter(QString id)
{
    const AppDatabase* db = &m_database;
    SyncWriteContext* writer = &m_writer;
    // The lambda calls savePrintRoute() on this object, so the repository must stay alive until
    // the transaction has ended.
    const PrintingRepository* self = this;
    auto body = [db, writer, self, id](Connection& connection) {
        const QList<PrintRoute> routes = connection.select(db->printRoutes(), u"WHERE deleted_at IS NULL");
        // Works on the settings in effect, not just the stored ones: a route without a stored
        // value gets its printer from printer_id, and a search of the settings table alone would
        // miss it.
        const QHash<QString, PrintRouteSettings> settings = loadRouteSettings(connection, *db, routes);
        for (const PrintRoute& route : routes) {
            PrintRouteSettings routeSettings = settings.value(route.id);
            if (!routeSettings.printers.contains(id))
                continue;
            routeSettings.printers.removeAll(id);
            PrintRoutesCompanion changes;
            // Keeps printer_id equal to the first printer of the list. Deleting A from [A, B]
            // leaves [B] and makes B the route's printer; deleting A from [A] leaves an empty list
            // and no printer.
            changes.printerId = routeSettings.printers.isEmpty()
                                    ? std::nullopt
                                    : std::optional<QString>(routeSettings.printers.front());
            writer->recordUpsert(connection, db->printRoutes(), changes, route.id);
            self->savePrintRoute(connection, route.id, routeSettings);
        }
        // The bill printer must not keep pointing at a printer that is gone: its documents would
        // be skipped while the screens report them as sent.
        SqlParams keyParams{SqlValue(receiptPrinterKey), SqlValue(id)};
        const SqlValue setting = connection.queryValue(
            QStringLiteral(
                "SELECT id FROM settings WHERE key = ? AND value = ? AND deleted_at IS NULL LIMIT 1"),
            keyParams);
        // The query matches key and value together, so a bill printer other than the deleted one
        // stays as it is.
        if (!setting.isNull()) {
            SettingsCompanion cleared;
            cleared.value = QString();
            writer->recordUpsert(connection, db->settings(), cleared, setting.toText());
        }
        // Shares the transaction with the steps above, so a failure in one of them leaves the
        // printer and the references to it as they were.
        writer->softDeleteRow(connection, db->printers(), id);
    };
    co_await m_database.transaction(std::move(body));
}

QCoro::Task<QString> PrintingRepository::saveRoute(QSet<QString> categoryIds,
                                                   std::optional<QString> routeId,
                                                   QString name,
                                                   int copies,
                                                   std::optional<QStringList> printers,
                                                   std::optional<QStringList> events)
{
    const AppDatabase* db = &m_database;
    SyncWriteContext* writer = &m_writer;
    const PrintingRepository* self = this;
    auto body = [=](Connection& connection) {
        // A missing list is treated as an empty one, so the route is then written without a
        // printer. A caller that wants to keep the printers has to pass them again.
        const QStringList printerList = printers.value_or(QStringList());
        PrintRoutesCompanion route;
        route.name = name.trimmed();
        route.printerId = printerList.isEmpty() ? std::nullopt : std::optional<QString>(printerList.front());
        // Copies are forced into 1 to 9 and not refused: 0 becomes 1 and 12 becomes 9.
        route.copies = qint64(qBound(1, copies, 9));
        // Has to come first: a new route gets its id here, and both the settings key and the
        // category links below are built from it.
        const QString id = writer->recordUpsert(connection, db->printRoutes(), route, routeId);
        // With neither list the stored settings are left alone. With only one of them the whole
        // value is still rewritten, and the other part takes its fallback: no printers, or the two
        // order events.
        if (printers || events) {
            PrintRouteSettings settings;
            settings.printers = printerList;
            settings.events =
                events.value_or(QStringList{KitchenEvent::orderCreated, KitchenEvent::orderUpdated});
            // Keeps the first of equal entries, so the events stay a set in the order given: [A,
            // B, A] is stored as [A, B].
            settings.events.removeDuplicates();
            self->savePrintRoute(connection, id, settings);
        }
        // Compares each live category with the chosen set and writes only the differences, so
        // unchanged categories cause no replicated write. For route R with c1 and c3 on R, c2 on S
        // and {c1, c2} chosen, c1 is left alone, c2 moves from S to R, and c3 loses its route. An
        // unchosen category on another route is not touched, and a chosen id that matches no live
        // category has no effect.
        for (const ResultRow& row : connection.query(QStringLiteral(
                 "SELECT id, default_print_route_id FROM categories WHERE deleted_at IS NULL"))) {
            const QString category = row.at(0).toText();
            const bool onRoute = !row.at(1).isNull() && row.at(1).toText() == id;
            const bool chosen = categoryIds.contains(category);
            if (chosen && !onRoute)
                setCategoryRoute(connection, *db, *writer, category, id);
            else if (!chosen && onRoute)
                setCategoryRoute(connection, *db, *writer, category, std::nullopt);
        }
        return id;
    };
    co_return co_await m_database.transaction(std::move(body));
}

QCoro::Task<void> PrintingRepository::deleteRoute(QString routeId)
{
    const AppDatabase* db = &m_database;
    SyncWriteContext* writer = &m_writer;
    // Removes the references along with the route, in one transaction, so no live category or
    // product link is left pointing at a deleted route.
    auto body = [db, writer, routeId](Connection& connection) {
        SqlParams params{SqlValue(routeId)};
        for (const ResultRow& row : connection.query(
                 QStringLiteral(
                     "SELECT id FROM categories WHERE deleted_at IS NULL AND default_print_route_id = ?"),
                 params))
            setCategoryRoute(connection, *db, *writer, row.at(0).toText(), std::nullopt);
        // A product link is a row of its own and is soft-deleted as a whole, whereas a category
        // above stays and only loses its default route.
        for (const ResultRow& row : connection.query(
                 QStringLiteral(
                     "SELECT id FROM product_print_routes WHERE deleted_at IS NULL AND route_id = ?"),
                 params))
            writer->softDeleteRow(connection, db->productPrintRoutes(), row.at(0).toText());
        writer->softDeleteRow(connection, db->printRoutes(), routeId);
    };
    co_await m_database.transaction(std::move(body));
}
