#pragma once

// Reads tickets into snapshots on the database worker: one ticket in at most six queries, many
// tickets in a handful of queries per slice of ids. Runs inside whatever transaction the caller
// holds (the ticket service's operations, the reports' loads).
#include "data/SqlValue.h"
#include "pos/TicketSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppDatabase;
class Connection;

// At most this many ids are bound into one query of a batch load.
inline constexpr qsizetype snapshotSliceSize = 500;

// A list of ids as one JSON array parameter, read in SQL with `IN (SELECT value FROM json_each(?))`:
// one statement text for every list length, so the statement cache keeps one entry per query.
[[nodiscard]] SqlValue idArray(const QStringList& ids);

// The ticket with that id (deleted or not) with its live rows, priced; none without such a row.
// Reads the ticket, its lines, their modifiers (skipped without lines), its discounts, its "OK"
// payments and their allocations (skipped without payments).
[[nodiscard]] std::optional<TicketSnapshot> loadTicketSnapshot(Connection& connection,
                                                               const AppDatabase& database,
                                                               const QString& ticketId);

// One snapshot per given ticket, in the given order, built from the given rows. Each of the five
// child tables is read once per slice of at most 500 ids; an empty list reads nothing.
[[nodiscard]] QList<TicketSnapshot> loadTicketSnapshots(Connection& connection,
                                                        const AppDatabase& database,
                                                        const QList<Ticket>& tickets);

// Runs `query` once per consecutive slice of at most `sliceSize` ids, in order, and appends the
// results. No ids, no query.
template <typename Row>
[[nodiscard]] QList<Row> chunkedQuery(const QStringList& ids,
                                      const std::function<QList<Row>(const QStringList&)>& query,
                                      qsizetype sliceSize = snapshotSliceSize)
{
    QList<Row> rows;
    for (qsizetype start = 0; start < ids.size(); start += sliceSize)
        rows.append(query(ids.mid(start, sliceSize)));
    return rows;
}

// The rows by key, each list in input order.
template <typename Row, typename KeyOf>
[[nodiscard]] QHash<QString, QList<Row>> groupByKey(const QList<Row>& rows, KeyOf keyOf)
{
    QHash<QString, QList<Row>> groups;
    for (const Row& row : rows)
        groups[keyOf(row)].append(row);
    return groups;
}

// The trimmed "platformName" text of an online order's payload, or `fallback` when the text is
// not a JSON object with a non-blank text there.
[[nodiscard]] QString readPlatformName(const QString& unifiedPayloadJson, const QString& fallback);
