#pragma once

// Reads a long result page by page, so that a year of rows never sits in memory at once.
#include "data/Connection.h"

#include <QString>

#include <limits>

// Runs `sql` page by page: its first result column is the rowid, its last parameter the rowid to
// start after, and it ends in "ORDER BY rowid". The table is walked in storage order, so each
// page starts where the last one stopped and the whole walk reads every row once.
template <typename OnRow>
void forEachPage(Connection& connection,
                 const QString& sql,
                 SqlParams params,
                 qsizetype pageSize,
                 OnRow&& onRow)
{
    const QString paged = sql + QStringLiteral(" LIMIT ") + QString::number(pageSize);
    params.append(std::numeric_limits<qint64>::min());
    const qsizetype cursor = params.size() - 1;
    for (;;) {
        const QList<ResultRow> rows = connection.query(paged, params);
        for (const ResultRow& row : rows)
            onRow(row);
        if (rows.size() < pageSize)
            return;
        params[cursor] = rows.last().at(0).toInteger();
    }
}
