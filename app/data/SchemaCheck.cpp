/*
 * Two queries load the stored tables, columns, indexes and triggers into hashes and a list, and
 * the declared schema is then walked against them. Columns are compared by type, NOT NULL and key
 * membership, indexes by their CREATE text. The connection has no part in the comparison itself,
 * which works on these copies alone.
 */
#include "data/SchemaCheck.h"

#include "data/Connection.h"
#include "data/IndexDefinition.h"
#include "data/SchemaEntities.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct StoredColumn
{
    QString type;
    bool notNull = false;
    bool primaryKey = false;
};

// Upper case on purpose: the stored type is upper-cased before the two are compared.
QString declaredType(SqlType type)
{
    switch (type) {
    case SqlType::Text:
        return QStringLiteral("TEXT");
    case SqlType::Integer:
    case SqlType::Boolean:
        return QStringLiteral("INTEGER");
    case SqlType::Real:
        return QStringLiteral("REAL");
    }
    return {};
}

// Index statements compared as SQLite keeps them, up to white space.
QString normalized(const QString& sql)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // A line break with indentation counts as one space, but a missing space is not added: "(a,b)"
    // still differs from "(a, b)".
    return sql.simplified().replace(space, QStringLiteral(" "));
}

} // namespace

QStringList schemaFaults(Connection& connection, const SchemaEntities& schema)
{
    QHash<QString, QHash<QString, StoredColumn>> tables;
    // The join yields one row per column of a table, so one query covers the whole file.
    for (const ResultRow& row : connection.query(
             QStringLiteral("SELECT m.name, c.name, c.type, c.\"notnull\", c.pk FROM sqlite_master AS m "
                            "JOIN pragma_table_info(m.name) AS c WHERE m.type = 'table'"))) {
        // pk is the column's 1-based place in the primary key and 0 outside it, hence the test
        // against 0.
        tables[row.at(0).text()].insert(row.at(1).text(),
                                        StoredColumn{row.at(2).toText().toUpper(), row.at(3).toInteger() != 0,
                                                     row.at(4).toInteger() != 0});
    }
    QHash<QString, QString> indexes;
    QStringList triggers;
    // SQLite names the indexes behind PRIMARY KEY and UNIQUE constraints sqlite_autoindex_...;
    // they have no CREATE text and would be reported as undeclared below.
    for (const ResultRow& row : connection.query(
             QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                            "AND name NOT LIKE 'sqlite_autoindex_%'"))) {
        if (row.at(0).text() == QLatin1String("trigger"))
            triggers.append(row.at(1).text());
        else
            indexes.insert(row.at(1).text(), row.at(2).toText());
    }

    QStringList faults;
    for (const TableDefinition* table : schema.tables()) {
        const QString& name = table->actualTableName();
        const auto stored = tables.constFind(name);
        if (stored == tables.constEnd()) {
            faults.append(QStringLiteral("table %1 is missing").arg(name));
            continue;
        }
        // Driven by the declared columns, so a further column in the file is no fault.
        for (const ColumnDefinition& column : table->columns()) {
            const auto found = stored->constFind(column.name);
            if (found == stored->constEnd()) {
                faults.append(QStringLiteral("%1.%2 is missing").arg(name, column.name));
                continue;
            }
            const bool isKey = column.name == table->layout().primaryKey;
            if (found->type != declaredType(column.sqlType) || found->notNull != !column.nullable ||
                found->primaryKey != isKey)
                faults.append(QStringLiteral("%1.%2 is not declared as expected").arg(name, column.name));
        }
    }
    for (const IndexDefinition* index : schema.indexes()) {
        const auto stored = indexes.constFind(index->name());
        if (stored == indexes.constEnd())
            faults.append(QStringLiteral("index %1 is missing").arg(index->name()));
        else if (normalized(*stored) != normalized(index->createStatement()))
            faults.append(QStringLiteral("index %1 differs").arg(index->name()));
        // What remains in the hash after this loop is undeclared. The removal comes last because
        // it invalidates `stored`.
        indexes.remove(index->name());
    }
    for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it)
        faults.append(QStringLiteral("index %1 is not part of the schema").arg(it.key()));
    for (const QString& trigger : std::as_const(triggers))
        faults.append(QStringLiteral("trigger %1 is not part of the schema").arg(trigger));
    return faults;
}
