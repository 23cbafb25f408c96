#pragma once

// The snapshot of the ticket the ticket service's last operation changed, kept on the database
// worker so that the next operation on the same ticket (a waiter adding lines one by one, then
// sending them) starts from it instead of reading the ticket again, and the ticket's live
// snapshot, run again by the operation's commit, shows it without a read. An operation keeps its
// snapshot only once it holds every change the operation made, and only after its commit. The
// kept snapshot is used only while nothing at all has been written to the file since: SQLite
// counts the rows changed through the connection (by the sync applier and every service alike),
// and its data version tells of commits by other connections. So a change from another device,
// or from anyone else, makes the next operation read the ticket afresh; a stale snapshot is never
// used. (The check is coarse: any write, to any table, ends the kept snapshot.)
//
// The clock stamps (`hlc`, `updated_at`) of rows in a kept snapshot are those of their read, and
// the rows an operation wrote carry the times it noted beside the write and no clock stamp: the
// operations never use them.
#include "pos/TicketSnapshot.h"

#include <mutex>
#include <optional>

class Connection;

class TicketSnapshotCache
{
public:
    // The kept snapshot of the ticket when nothing has been written since it was kept; none
    // otherwise.
    [[nodiscard]] std::optional<TicketSnapshot> find(Connection& connection, const QString& ticketId);
    // Keeps `snapshot`, which holds everything committed so far, in place of the one kept before.
    // Called on the worker right after the commit of the operation that made it.
    void keep(Connection& connection, const TicketSnapshot& snapshot);

private:
    // What the file has been through, as this connection sees it: the rows it has changed since
    // it opened and SQLite's count of other connections' commits.
    struct FileState
    {
        const Connection* connection = nullptr;
        qint64 changes = 0;
        qint64 dataVersion = 0;
        bool operator==(const FileState&) const = default;
    };

    [[nodiscard]] static FileState fileState(Connection& connection);

    std::mutex m_mutex; // the worker is the only user; the lock only keeps that honest
    std::optional<TicketSnapshot> m_snapshot;
    FileState m_keptAt;
};
