/*
 * Holds one ticket snapshot together with the file's change counters at the moment it was kept,
 * and hands it out only while those counters, read anew for each lookup of that ticket, are
 * unchanged.
 */
#include "pos/TicketSnapshotCache.h"

#include "data/Connection.h"

TicketSnapshotCache::FileState TicketSnapshotCache::fileState(Connection& connection)
{
    const QList<ResultRow> rows =
        connection.query(QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version"));
    // Both counters are relative to one connection, so its address is part of the comparison.
    return FileState{&connection, rows.front().at(0).toInteger(), rows.front().at(1).toInteger()};
}

std::optional<TicketSnapshot> TicketSnapshotCache::find(Connection& connection, const QString& ticketId)
{
    std::lock_guard lock(m_mutex);
    if (!m_snapshot || m_snapshot->ticket.id != ticketId)
        return std::nullopt;
    if (fileState(connection) != m_keptAt) {
        m_snapshot.reset(); // written since: no longer known to be current
        return std::nullopt;
    }
    return m_snapshot;
}

void TicketSnapshotCache::keep(Connection& connection, const TicketSnapshot& snapshot)
{
    std::lock_guard lock(m_mutex);
    m_snapshot = snapshot;
    m_keptAt = fileState(connection);
}
