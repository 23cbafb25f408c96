/*
 * Converts between a list of change records and a JSON array, leaving each element to
 * ChangeRecord. Reading takes the enclosing object and finds the member itself; writing emits just
 * the bracketed array, so the caller must write the member name first.
 */
#pragma once

// Reading and writing the "changes" array shared by pushes and pull pages.
#include "core/json/JsonReader.h"
#include "sync/ChangeRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace syncDetail {

inline QList<ChangeRecord> readChanges(const QJsonObject& object)
{
    const QString name = QStringLiteral("changes");
    const QJsonArray array = json::requireArray(object, name, {});
    QList<ChangeRecord> changes;
    changes.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The path carries the index, so an error names the element that failed.
        const QString path = json::elementPath({}, name, i);
        changes.append(ChangeRecord::fromJson(json::requireObject(array.at(i), path), path));
    }
    return changes;
}

inline void appendChanges(QByteArray& out, const QList<ChangeRecord>& changes)
{
    out.append('[');
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (i > 0)
            out.append(',');
        changes[i].appendJson(out);
    }
    out.append(']');
}

} // namespace syncDetail
