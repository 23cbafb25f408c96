#pragma once

// Bound IN lists: the values go in as parameters, never into the SQL text, in chunks that stay
// far below SQLite's parameter limit.
#include "data/Connection.h"

#include <QString>
#include <QStringList>

inline constexpr qsizetype sqlInListChunk = 500;

// Calls `run(placeholders, params)` once per chunk of `values` ("?,?,?" and their values).
template <typename Run> void forEachInChunk(const QStringList& values, Run&& run)
{
    for (qsizetype first = 0; first < values.size(); first += sqlInListChunk) {
        const qsizetype count = qMin(sqlInListChunk, values.size() - first);
        SqlParams params;
        params.reserve(count);
        QString placeholders;
        for (qsizetype i = 0; i < count; ++i) {
            placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            params.append(SqlValue(values[first + i]));
        }
        run(placeholders, params);
    }
}
