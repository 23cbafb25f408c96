#include "pos/FloorRepository.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/SectionsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/RefusableTransaction.h"
#include "pos/TicketErrors.h"
#include "pos/TicketRefusal.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"

#include <algorithm>

namespace {

[[noreturn]] void refuse(UserError error) { throw TicketRefusal(std::move(error)); }

bool sectionExists(Connection& connection, const QString& sectionId)
{
    return !connection
                .queryValue(QStringLiteral("SELECT 1 FROM sections WHERE id = ? AND deleted_at IS NULL"),
                            {sectionId})
                .isNull();
}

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

LiveQuery* FloorRepository::watchAskGuestCount(QObject* receiver, std::function<void(bool)> onValue)
{
    return SettingsStore(m_database, m_writer)
        .watchBoolSetting(QStringLiteral("pos.ask_guest_count"), false, receiver, std::move(onValue));
}

QCoro::Task<QString> FloorRepository::saveSection(SectionsCompanion changes, std::optional<QString> id)
{
    return m_writer.recordUpsert(m_database.sections(), changes, std::move(id));
}

QCoro::Task<Result<QString>> FloorRepository::saveDiningTable(DiningTablesCompanion changes,
                                                              std::optional<QString> id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<QString>(m_database, [&db, &writer, changes, id](Connection& connection) {
        if (changes.sectionId.present() && !sectionExists(connection, changes.sectionId.value()))
            refuse(ticketErrors::sectionNotFound());
        return writer.recordUpsert(connection, db.diningTables(), changes, id);
    });
}

QCoro::Task<Result<void>> FloorRepository::deleteDiningTable(QString tableId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<void>(m_database, [&db, &writer, tableId](Connection& connection) {
        if (connection
                .queryValue(QStringLiteral("SELECT 1 FROM dining_tables WHERE id = ? AND deleted_at IS NULL"),
                            {tableId})
                .isNull())
            refuse(ticketErrors::tableNotFound());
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
        for (const DiningTable& table : tables) {
            if (hasActiveTicket(connection, table.id))
                refuse(ticketErrors::sectionHasActiveTicket());
        }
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
    const int tables = std::clamp(count, 1, maxBulkTables);
    return refusableTransaction<void>(m_database, [&db, &writer, seats, tables, startNumber, prefix,
                                                   sectionId](Connection& connection) {
        if (!sectionExists(connection, sectionId))
            refuse(ticketErrors::sectionNotFound());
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
        for (qsizetype i = 0; i < sectionIds.size(); ++i) {
            if (!sectionExists(connection, sectionIds[i]))
                refuse(ticketErrors::sectionNotFound());
            SectionsCompanion order;
            order.sortOrder = i;
            writer.recordUpsert(connection, db.sections(), order, sectionIds[i]);
        }
    });
}
