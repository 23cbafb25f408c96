/*
 * Assembles statements from the names and column texts of a TableLayout. Columns are chosen either
 * by a 64-bit mask, where bit i stands for column i, or by a list of positions. Mask-driven texts
 * place their parameters in declared order, so values must be bound from the lowest set bit
 * upwards; lists keep the caller's order.
 */
#include "data/SqlText.h"

#include <sqlite3.h>

namespace {

bool isPlainIdentifier(QStringView name)
{
    // The empty test comes first because front() needs at least one character.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber also accepts letters such as é; the 0x80 limit leaves ASCII letters and
        // digits.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// For columns a, b, c, mask 5 (binary 101) and suffix " = ?" the result is "a" = ?, "c" = ?.
QString columnsOf(const TableLayout& layout, quint64 mask, QStringView suffix)
{
    QString text;
    for (int i = 0; i < layout.columnCount; ++i) {
        // The 1 is widened before the shift: a plain int could not reach the bits of later
        // columns. The mask has room for 64 columns.
        if (!(mask & (quint64(1) << i)))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += layout.quotedNames[i];
        text += suffix;
    }
    return text;
}

} // namespace

QString quoteIdentifier(QStringView name)
{
    QString quoted = name.toString();
    // A quote inside the name is doubled, or it would end the identifier early: a"b becomes
    // "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString schemaIdentifier(QStringView name)
{
    const QByteArray utf8 = name.toUtf8();
    // A name like users stays bare, while order is a keyword and gets quotes.
    if (isPlainIdentifier(name) && !sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
        return name.toString();
    return quoteIdentifier(name);
}

QString columnListSql(const TableLayout& layout) { return layout.quotedNames.join(QStringLiteral(", ")); }

QString selectSql(const TableLayout& layout, QStringView clauses)
{
    QString sql = layout.selectAllPrefix;
    if (!clauses.isEmpty()) {
        sql += QLatin1Char(' ');
        sql += clauses;
    }
    return sql;
}

// Result column i is the table column columns[i]. The list needs at least one position, or the
// SELECT has nothing to return.
QString selectByKeySql(const TableLayout& layout, const QList<int>& columns)
{
    QStringList names;
    for (const int column : columns)
        names << layout.quotedNames[column];
    // The names go through one arg() call, which replaces all places in a single pass, so a "%1"
    // within a name is left as it is.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
        .arg(names.join(QStringLiteral(", ")), quoteIdentifier(layout.sqlName),
             layout.quotedNames[layout.primaryKeyIndex]);
}

QString insertSql(const TableLayout& layout, quint64 mask, InsertConflict conflict)
{
    QString sql;
    switch (conflict) {
    case InsertConflict::Abort:
        sql = QStringLiteral("INSERT INTO ");
        break;
    case InsertConflict::Replace:
        sql = QStringLiteral("INSERT OR REPLACE INTO ");
        break;
    case InsertConflict::Ignore:
        sql = QStringLiteral("INSERT OR IGNORE INTO ");
        break;
    }
    sql += quoteIdentifier(layout.sqlName);
    // SQLite has no empty column list; DEFAULT VALUES is its form for a row without given values.
    if (mask == 0)
        return sql + QStringLiteral(" DEFAULT VALUES");
    QString marks;
    // Has to test the same bits as columnsOf, so that there is one mark per listed column.
    for (int i = 0; i < layout.columnCount; ++i) {
        if (mask & (quint64(1) << i))
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    return sql + QStringLiteral(" (") + columnsOf(layout, mask, {}) + QStringLiteral(") VALUES (") + marks +
           QLatin1Char(')');
}

// Takes the same parameters as insertSql, since the update part reads from "excluded" instead of
// adding marks. With columns id, a, b, key id, mask 7 and keptOnConflict 4, it sets a alone.
QString upsertSql(const TableLayout& layout, quint64 mask, quint64 keptOnConflict)
{
    const quint64 key = quint64(1) << layout.primaryKeyIndex;
    QString sets;
    for (int i = 0; i < layout.columnCount; ++i) {
        const quint64 bit = quint64(1) << i;
        if (!(mask & bit) || (bit & (key | keptOnConflict)))
            continue;
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += layout.quotedNames[i] + QStringLiteral(" = excluded.") + layout.quotedNames[i];
    }
    // An UPDATE SET without assignments is a syntax error, so DO NOTHING stands in and an existing
    // row stays unchanged.
    return insertSql(layout, mask) + QStringLiteral(" ON CONFLICT (") +
           layout.quotedNames[layout.primaryKeyIndex] + QStringLiteral(") DO ") +
           (sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets);
}

// Parameters of the SET list come before those in `where`. The mask needs at least one bit, and an
// empty `where` updates every row.
QString updateSql(const TableLayout& layout, quint64 mask, QStringView where)
{
    QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(layout.sqlName) + QStringLiteral(" SET ") +
                  columnsOf(layout, mask, u" = ?");
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ");
        sql += where;
    }
    return sql;
}

QString deleteAllSql(const TableLayout& layout)
{
    return QStringLiteral("DELETE FROM ") + quoteIdentifier(layout.sqlName);
}

QString deleteByKeySql(const TableLayout& layout)
{
    return deleteAllSql(layout) + QStringLiteral(" WHERE ") + layout.quotedNames[layout.primaryKeyIndex] +
           QStringLiteral(" = ?");
}

QString createTableSql(const TableLayout& layout, QStringView name)
{
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(name) + QStringLiteral(" (");
    sql += layout.columnDefinitionTexts.join(QStringLiteral(", "));
    // SQLite accepts AUTOINCREMENT only within the column's own INTEGER PRIMARY KEY text, and a
    // second key clause would be rejected.
    if (layout.autoIncrementIndex < 0)
        sql +=
            QStringLiteral(", PRIMARY KEY (") + layout.quotedNames[layout.primaryKeyIndex] + QLatin1Char(')');
    sql += QStringLiteral(");");
    return sql;
}

// The column text must suit ALTER TABLE too: SQLite refuses to add a PRIMARY KEY or UNIQUE column
// this way.
QString addColumnSql(const TableLayout& layout, int column)
{
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(layout.sqlName) + QStringLiteral(" ADD COLUMN ") +
           layout.columnDefinitionTexts[column] + QLatin1Char(';');
}

QString createIndexSql(QStringView name, bool unique, const TableLayout& layout, const QList<int>& columns)
{
    QStringList names;
    // Starts from the raw names, not quotedNames, because SQLite keeps the index text with its
    // names quoted or bare as written here.
    for (const int column : columns)
        names << schemaIdentifier(layout.sqlNames[column]);
    return (unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
           schemaIdentifier(name) + QStringLiteral(" ON ") + schemaIdentifier(layout.sqlName) +
           QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}
