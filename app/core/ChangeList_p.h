/*
 * Converts between a list of change records and its JSON array, leaving each record's own form to
 * ChangeRecord. Order is kept both ways.
 */
#pragma once

// Reading and writing the "changes" array shared by pushes and pull pages.
#include "core/ChangeRecord.h"
#include "core/JsonReader_p.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace detail {

inline QList<ChangeRecord> readChanges(const QJsonObject& object)
{
    const QString name = QStringLiteral("changes");
    const QJsonArray array = requireArray(object, name, {});
    QList<ChangeRecord> changes;
    changes.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The path carries the element's index, so that an error can name the record it came from.
        const QString path = elementPath({}, name, i);
        changes.append(ChangeRecord::fromJson(requireObject(array.at(i), path), path));
    }
    return changes;
}

inline void appendChanges(QByteArray& out, const QList<ChangeRecord>& changes)
{
    // Writes the array alone, so the caller must have written the member name before it. An empty
    // list gives "[]".
    out.append('[');
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (i > 0)
            out.append(',');
        changes[i].appendJson(out);
    }
    out.append(']');
}

} // namespace detail
