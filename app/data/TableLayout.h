#pragma once

// Everything the engine needs to know about one declared table, built once per table class
// from its column list; shared read-only by the UI thread and the database worker.
#include "data/ColumnDefinition.h"
#include "data/detail/ColumnLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TableLayout
{
    QString sqlName;
    QString primaryKey;
    QString rowTypeName;
    QString companionName; // empty for tables without a change set
    bool replicated = false;
    bool hasRowid = false;
    int primaryKeyIndex = -1;
    int autoIncrementIndex = -1;
    int columnCount = 0;
    quint64 requiredMask = 0; // NOT NULL, no default, not auto-incremented
    quint64 notNullMask = 0;
    QStringList sqlNames;
    QStringList fieldNames;
    QStringList quotedNames;           // "col"
    QList<ColumnDefinition> columns;   // owner name = SQL name
    QStringList columnDefinitionTexts; // the text of each column in CREATE TABLE
    QString selectAllPrefix;           // SELECT "a", "b" FROM "table"
    QList<QByteArray> jsonKeys;        // "a": as a row's JSON text names the column

    int indexOf(QStringView sqlName) const;
    // The same, looking at `hint` first: names that mostly come in column order are found at once.
    int indexOf(QStringView name, int hint) const
    {
        if (hint >= 0 && hint < columnCount && sqlNames[hint] == name)
            return hint;
        return indexOf(name);
    }

    // The layout of a table declaration (see TableDeclaration.h).
    static TableLayout fromDeclaration(const char* sqlName,
                                       const char* primaryKey,
                                       bool replicated,
                                       const char* rowTypeName,
                                       const char* companionName,
                                       const dataDetail::ColumnLayout* columns,
                                       int columnCount,
                                       bool hasRowid);
};
