/*
 * Makes sure an on-screen printer exists and gives its id to whatever has no printer yet. All
 * steps sit in one callback run by the database's transaction: the printer's id is settled first,
 * because the route and bill printer writes after it store that id.
 */
#include "printing/PreviewPrinterSetup.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "data/tables/SettingsTable.h"
#include "printing/PrintRouteSettings.h"
#include "printing/PrintingRepository.h"
#include "printing/ReceiptPrinterKey.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"

namespace {

const QString previewConnection = QStringLiteral("PREVIEW");

} // namespace

QCoro::Task<PreviewPrinterSetup> setupPreviewPrinter(PrintingRepository& printing, QString name)
{
    // The callback captures these pointers and a copy of the name. The repository behind them must
    // therefore outlive the awaited task.
    AppDatabase* db = &printing.database();
    SyncWriteContext* writer = &printing.writer();
    const PrintingRepository* repository = &printing;
    auto body = [db, writer, repository, name](Connection& connection) {
        PreviewPrinterSetup setup;
        SqlParams kind{SqlValue(previewConnection)};
        // Ordering by name and then id makes the choice repeatable when several preview printers
        // exist.
        const QList<Printer> previews = connection.select(
            db->printers(), u"WHERE deleted_at IS NULL AND connection = ? ORDER BY name, id", kind);
        if (!previews.isEmpty()) {
            setup.printerId = previews.front().id;
        } else {
            PrintersCompanion printer;
            printer.name = name;
            printer.connection = previewConnection;
            printer.address = QStringLiteral("preview");
            setup.printerId = writer->recordUpsert(connection, db->printers(), printer);
        }

        const QList<PrintRoute> routes =
            connection.select(db->printRoutes(), u"WHERE deleted_at IS NULL ORDER BY name");
        const QHash<QString, PrintRouteSettings> stored = loadRouteSettings(connection, *db, routes);
        for (const PrintRoute& route : routes) {
            // A route that already has a printer is neither changed nor counted, so a repeated run
            // leaves it alone.
            if (route.printerId)
                continue;
            PrintRoutesCompanion changes;
            changes.printerId = setup.printerId;
            writer->recordUpsert(connection, db->printRoutes(), changes, route.id);
            // Starts from the route's stored settings, or the defaults if it has none, and
            // replaces only the printer list, so the other settings survive the save.
            PrintRouteSettings settings = stored.value(route.id, defaultRouteSettings(std::nullopt));
            settings.printers = QStringList{setup.printerId};
            repository->savePrintRoute(connection, route.id, settings);
            ++setup.assignments;
        }

        SqlParams key{SqlValue(receiptPrinterKey)};
        const SqlValue billPrinter = connection.queryValue(
            QStringLiteral("SELECT value FROM settings WHERE key = ? AND deleted_at IS NULL LIMIT 1"), key);
        // A missing setting and one stored as empty text both count as no bill printer.
        if (billPrinter.isNull() || billPrinter.toText().isEmpty()) {
            SettingsStore::writeSetting(connection, *db, *writer, receiptPrinterKey, setup.printerId);
            ++setup.assignments;
        }
        return setup;
    };
    co_return co_await printing.database().transaction(std::move(body));
}
