/*
 * Reads and edits the sections and tables of the floor. The reads come as live queries for single
 * lists or as one combined load for the floor plan. Each edit runs its checks and its writes in
 * one refusable transaction, where a failed check calls refuse with the error the caller gets
 * back. Writes go through the sync write context, deletions as soft deletes, which is why the
 * queries here filter on deleted_at. The name and ticket checks at the top are shared by the
 * edits.
 */
#include "pos/FloorRepository.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/SectionsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/FloorStatus.h"
#include "pos/RefusableTransaction.h"
#include "pos/TicketErrors.h"
#include "pos/TicketLimits.h"
#include "pos/TicketRefusal.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"

#include <QSet>

#include <algorithm>

namespace {

// The query yields 1 for a live section, so a null value means there is no such row.
bool sectionExists(Connection& connection, const QString& sectionId)
{
    return !connection
                .queryValue(QStringLiteral("SELECT 1 FROM sections WHERE id = ? AND deleted_at IS NULL"),
                            {sectionId})
                .isNull();
}

// The trimmed name, refused when empty or too long.
QString checkedName(const QString& name)
{
    // The code after each refuse assumes that it does not return; the name handed back is never
    // empty or too long.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        refuse(ticketErrors::floorNameRequired());
    if (trimmed.size() > maxFloorNameLength)
        refuse(ticketErrors::floorNameTooLong());
    return trimmed;
}

// Takes a qint64 so that a stored capacity is compared without narrowing; 1 and maxTableSeats are
// both allowed.
void checkSeats(qint64 seats)
{
    if (seats < 1 || seats > maxTableSeats)
        refuse(ticketErrors::invalidSeats());
}

// Whether another live row of `table` (but `exceptId`) has the name, compared case-blind; tables
// are compared within their section.
bool nameTaken(Connection& connection,
               const QString& table,
               const QString& name,
               const std::optional<QString>& exceptId,
               const std::optional<QString>& sectionId = std::nullopt)
{
    // A table name can't be a bound parameter, so it goes into the SQL text; pass only fixed names
    // here, never user input. The values are bound.
    QString sql = QStringLiteral("SELECT name FROM %1 WHERE deleted_at IS NULL AND id <> ?").arg(table);
    SqlParams params{exceptId.value_or(QString())};
    if (sectionId) {
        sql += QStringLiteral(" AND section_id = ?");
        params.append(*sectionId);
    }
    // Compared in Qt instead of SQL, so that case folding covers letters beyond ASCII: "BAHÇE" and
    // "bahçe" are the same name. Stored names are trimmed too, since a stray blank should not make
    // a name look free.
    const QString wanted = name.trimmed().toCaseFolded();
    for (const ResultRow& row : connection.query(sql, params)) {
        if (row.at(0).toText().trimmed().toCaseFolded() == wanted)
            return true;
    }
    return false;
}

// A ticket whose bill has been requested still occupies its table, so it counts as active along
// with an open one.
bool hasActiveTicket(Connection& connection, const QString& tableId)
{
    return !connection
                .queryValue(
                    QStringLiteral("SELECT 1 FROM tickets WHERE table_id = ? AND deleted_at IS NULL AND "
                                   "status IN ('OPEN', 'BILL_REQUESTED') LIMIT 1"),
                    {tableId})
                .isNull();
}

} // namespace

FloorRepository::FloorRepository(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

LiveQuery* FloorRepository::watchSections(QObject* receiver,
                                          std::function<void(const QList<Section>&)> onSections)
{
    AppDatabase& db = m_database;
    // The read runs on a connection it is handed and captures the database, not the repository.
    return db.watch(
        {db.sections()},
        [&db](Connection& connection) {
            return connection.select(db.sections(), u"WHERE deleted_at IS NULL ORDER BY sort_order, name");
        },
        receiver, std::move(onSections));
}

LiveQuery* FloorRepository::watchTables(QObject* receiver,
                                        std::function<void(const QList<DiningTable>&)> onTables)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.diningTables()},
        [&db](Connection& connection) {
            return connection.select(db.diningTables(),
                                     u"WHERE deleted_at IS NULL ORDER BY sort_order, name");
        },
        receiver, std::move(onTables));
}

LiveQuery* FloorRepository::watchActiveTickets(QObject* receiver,
                                               std::function<void(const QList<ActiveTicketView>&)> onTickets)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.tickets()},
        [&db](Connection& connection) {
            QList<ActiveTicketView> views;
            // The id settles the order of tickets opened in the same millisecond, so the list
            // doesn't change between reads. Keep the filter and order equal to those in loadFloor,
            // or the two views of the floor would disagree.
            const QList<Ticket> tickets = connection.select(
                db.tickets(),
                u"WHERE deleted_at IS NULL AND status IN ('OPEN', 'BILL_REQUESTED') ORDER BY opened_at, id");
            views.reserve(tickets.size());
            for (const Ticket& ticket : tickets)
                views.append(ActiveTicketView{ticket});
            return views;
        },
        receiver, std::move(onTickets));
}

QCoro::Task<FloorInputs> FloorRepository::loadFloor(qint64 nowMs)
{
    const AppDatabase& db = m_database;
    // One transaction for all four reads, so they show the same moment: a ticket can't refer to a
    // table that was added between two of them.
    return m_database.transaction([&db, nowMs](Connection& connection) {
        FloorInputs inputs;
        inputs.sections =
            connection.select(db.sections(), u"WHERE deleted_at IS NULL ORDER BY sort_order, name");
        inputs.tables =
            connection.select(db.diningTables(), u"WHERE deleted_at IS NULL ORDER BY sort_order, name");
        // The order by opening time matters to buildFloorPlan, which takes the first ticket of a
        // table as the one to show.
        inputs.activeTickets = connection.select(
            db.tickets(),
            u"WHERE deleted_at IS NULL AND status IN ('OPEN', 'BILL_REQUESTED') ORDER BY opened_at, id");
        // Only booked reservations with a table are loaded; which of them hold their table at
        // nowMs is decided by reservedTablesAt.
        inputs.reservedTables = reservedTablesAt(
            connection.select(db.reservations(),
                              u"WHERE deleted_at IS NULL AND status = 'BOOKED' AND table_id IS NOT NULL"),
            nowMs);
        return inputs;
    });
}

LiveQuery* FloorRepository::watchAskGuestCount(QObject* receiver, std::function<void(bool)> onValue)
{
    return SettingsStore(m_database, m_writer)
        .watchBoolSetting(QStringLiteral("pos.ask_guest_count"), false, receiver, std::move(onValue));
}

QCoro::Task<Result<QString>> FloorRepository::saveSection(SectionsCompanion changes,
                                                          std::optional<QString> id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The lambda is mutable because it replaces the name in its own copy of the changes with the
    // trimmed one before writing.
    return refusableTransaction<QString>(
        m_database, [&db, &writer, changes, id](Connection& connection) mutable {
            // Only a field that is present is checked, so a change that leaves the name alone is
            // not refused over it.
            if (changes.name.present()) {
                changes.name = checkedName(changes.name.value());
                // The section's own id is left out of the comparison, so saving it under its
                // present name, or with only the case changed, is no duplicate.
                if (nameTaken(connection, QStringLiteral("sections"), changes.name.value(), id))
                    refuse(ticketErrors::duplicateSectionName());
            }
            return writer.recordUpsert(connection, db.sections(), changes, id);
        });
}

QCoro::Task<Result<QString>> FloorRepository::saveDiningTable(DiningTablesCompanion changes,
                                                              std::optional<QString> id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<QString>(
        m_database, [&db, &writer, changes, id](Connection& connection) mutable {
            // Checked before the name, because the duplicate search below looks inside this
            // section.
            if (changes.sectionId.present() && !sectionExists(connection, changes.sectionId.value()))
                refuse(ticketErrors::sectionNotFound());
            if (changes.capacity.present())
                checkSeats(changes.capacity.value());
            if (changes.name.present()) {
                changes.name = checkedName(changes.name.value());
                // Names need to be unique only within a section, so the section has to be known
                // first: the one in the changes if given, else the one stored for the table being
                // edited. A table moved and renamed in one save is therefore compared with the
                // tables of its new section.
                std::optional<QString> sectionId;
                if (changes.sectionId.present())
                    sectionId = changes.sectionId.value();
                else if (id)
                    sectionId =
                        connection
                            .queryValue(QStringLiteral("SELECT section_id FROM dining_tables WHERE id = ?"),
                                        {*id})
                            .toText();
                if (nameTaken(connection, QStringLiteral("dining_tables"), changes.name.value(), id,
                              sectionId.value_or(QString())))
                    refuse(ticketErrors::duplicateTableName(changes.name.value()));
            }
            return writer.recordUpsert(connection, db.diningTables(), changes, id);
        });
}

QCoro::Task<Result<void>> FloorRepository::deleteDiningTable(QString tableId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<void>(m_database, [&db, &writer, tableId](Connection& connection) {
        // A table that is already deleted is refused as not found, so a second delete doesn't
        // write again.
        if (connection
                .queryValue(QStringLiteral("SELECT 1 FROM dining_tables WHERE id = ? AND deleted_at IS NULL"),
                            {tableId})
                .isNull())
            refuse(ticketErrors::tableNotFound());
        // Checked in the same transaction as the delete, so no ticket can be opened on the table
        // in this database between the two.
        if (hasActiveTicket(connection, tableId))
            refuse(ticketErrors::tableHasActiveTicket());
        writer.softDeleteRow(connection, db.diningTables(), tableId);
    });
}

QCoro::Task<Result<void>> FloorRepository::deleteSection(QString sectionId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<void>(m_database, [&db, &writer, sectionId](Connection& connection) {
        if (!sectionExists(connection, sectionId))
            refuse(ticketErrors::sectionNotFound());
        const QList<DiningTable> tables =
            connection.select(db.diningTables(), u"WHERE section_id = ? AND deleted_at IS NULL", {sectionId});
        // All tables are checked before the first is deleted. With the two loops merged, a ticket
        // on the last table would be noticed only after the others had been written as deleted.
        for (const DiningTable& table : tables) {
            if (hasActiveTicket(connection, table.id))
                refuse(ticketErrors::sectionHasActiveTicket());
        }
        // The tables go with their section; left alive, they would point to a section that the
        // queries no longer return.
        for (const DiningTable& table : tables)
            writer.softDeleteRow(connection, db.diningTables(), table.id);
        writer.softDeleteRow(connection, db.sections(), sectionId);
    });
}

QCoro::Task<Result<void>> FloorRepository::addTablesInBulk(int seats,
                                                           int count,
                                                           int startNumber,
                                                           QString prefix,
                                                           QString sectionId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // A count outside the range is adjusted, not refused: 0 adds one table, and anything above
    // maxBulkTables adds that many.
    const int tables = std::clamp(count, 1, maxBulkTables);
    return refusableTransaction<void>(m_database, [&db, &writer, seats, tables, startNumber, prefix,
                                                   sectionId](Connection& connection) {
        if (!sectionExists(connection, sectionId))
            refuse(ticketErrors::sectionNotFound());
        checkSeats(seats);
        // The section's names are read once and kept in folded form, which saves a query for each
        // new table. The new names need no check against each other, because their numbers differ.
        QSet<QString> taken;
        for (const ResultRow& row : connection.query(
                 QStringLiteral("SELECT name FROM dining_tables WHERE section_id = ? AND deleted_at IS NULL"),
                 {sectionId}))
            taken.insert(row.at(0).toText().trimmed().toCaseFolded());
        // Tests every name before anything is written. With the prefix "B-", start 9 and three
        // tables, the names are "B-09", "B-10" and "B-11"; an existing "b-10" refuses the whole
        // add.
        for (int k = 0; k < tables; ++k) {
            // Widened to 64 bits before adding, so a start near the top of int doesn't overflow.
            // Numbers below 10 are padded to two digits.
            const QString name =
                prefix + QStringLiteral("%1").arg(qint64(startNumber) + k, 2, 10, QLatin1Char('0'));
            if (name.trimmed().size() > maxFloorNameLength)
                refuse(ticketErrors::floorNameTooLong());
            if (taken.contains(name.trimmed().toCaseFolded()))
                refuse(ticketErrors::duplicateTableName(name.trimmed()));
        }
        // Counted before the inserts, since the new rows would raise the count. With 5 live tables
        // in the section, three new ones get the sort orders 5, 6 and 7.
        const qint64 existing =
            connection
                .queryValue(
                    QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE section_id = ? AND deleted_at "
                                   "IS NULL"),
                    {sectionId})
                .toInteger();
        for (int k = 0; k < tables; ++k) {
            DiningTablesCompanion table;
            table.sectionId = sectionId;
            // Must build the same name as the loop above, or the checks would cover names other
            // than the ones stored.
            table.name = prefix + QStringLiteral("%1").arg(qint64(startNumber) + k, 2, 10, QLatin1Char('0'));
            table.capacity = seats;
            table.sortOrder = existing + k;
            writer.recordUpsert(connection, db.diningTables(), table);
        }
    });
}

QCoro::Task<Result<void>> FloorRepository::reorderSections(QStringList sectionIds)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<void>(m_database, [&db, &writer, sectionIds](Connection& connection) {
        // The position in the list becomes the sort order, starting at 0. Sections not in the list
        // keep their old value, so pass the complete list to get a clear order.
        for (qsizetype i = 0; i < sectionIds.size(); ++i) {
            if (!sectionExists(connection, sectionIds[i]))
                refuse(ticketErrors::sectionNotFound());
            // Only the sort order is set; the name stays absent from the change.
            SectionsCompanion order;
            order.sortOrder = i;
            writer.recordUpsert(connection, db.sections(), order, sectionIds[i]);
        }
    });
}
