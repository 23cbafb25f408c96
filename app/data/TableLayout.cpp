/*
 * Turns a compile-time array of columns into the run-time form of a table: names, SQL fragments,
 * JSON keys and bit masks. One pass of fromDeclaration over the columns builds them, so index i
 * means the same column in each list, in the masks and in the SELECT. Within the pass the order
 * counts: default, nullability and constraint are settled first, since the definition text and the
 * masks are derived from them. indexOf then leads from a name back to that index.
 */
#include "data/TableLayout.h"

#include "data/JsonText.h"
#include "data/SqlText.h"

#include <QLocale>

int TableLayout::indexOf(QStringView name) const
{
    // Compares case-sensitively and gives -1 for an unknown name; the overload with a hint falls
    // back to this scan.
    for (int i = 0; i < columnCount; ++i) {
        if (sqlNames[i] == name)
            return i;
    }
    return -1;
}

namespace {

// An SQL text literal escapes a single quote by doubling it: it's becomes 'it''s'. Replacing in a
// copy leaves the caller's text unchanged.
QString textLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

TableLayout TableLayout::fromDeclaration(const char* sqlName,
                                         const char* primaryKey,
                                         bool replicated,
                                         const char* rowTypeName,
                                         const char* companionName,
                                         const dataDetail::ColumnLayout* columns,
                                         int columnCount,
                                         bool hasRowid)
{
    // Each column takes one bit of the 64-bit masks below, and a shift by 64 or more would be
    // undefined.
    Q_ASSERT(columnCount <= 64);
    TableLayout layout;
    layout.sqlName = QString::fromUtf8(sqlName);
    layout.primaryKey = QString::fromUtf8(primaryKey);
    layout.rowTypeName = QString::fromUtf8(rowTypeName);
    layout.companionName = companionName ? QString::fromUtf8(companionName) : QString();
    layout.replicated = replicated;
    layout.hasRowid = hasRowid;
    layout.columnCount = columnCount;
    QStringList selectList;
    for (int i = 0; i < columnCount; ++i) {
        const dataDetail::ColumnLayout& c = columns[i];
        ColumnDefinition column;
        column.name = QString::fromUtf8(c.sqlName);
        column.fieldName = QString::fromUtf8(c.fieldName);
        column.ownerName = layout.sqlName;
        column.nullable = c.nullable;
        column.sqlType = c.type;
        switch (c.defaultSpec.kind) {
        case dataDetail::DefaultSpec::Kind::None:
            break;
        case dataDetail::DefaultSpec::Kind::Text:
            column.defaultValue = SqlValue(QString::fromUtf8(c.defaultSpec.text));
            break;
        case dataDetail::DefaultSpec::Kind::Integer:
            column.defaultValue = SqlValue(c.defaultSpec.integer);
            break;
        case dataDetail::DefaultSpec::Kind::Bool:
            column.defaultValue = SqlValue(c.defaultSpec.integer != 0);
            break;
        case dataDetail::DefaultSpec::Kind::Real:
            column.defaultValue = SqlValue(c.defaultSpec.real);
            break;
        case dataDetail::DefaultSpec::Kind::AutoIncrement:
            column.autoIncrement = true;
            // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY. No
            // defaultValue is set here, so the definition gets no DEFAULT clause.
            column.constraintText = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
            layout.autoIncrementIndex = i;
            break;
        }
        if (c.type == SqlType::Boolean)
            column.constraintText = QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(column.name));

        QString definition = quoteIdentifier(column.name);
        switch (c.type) {
        case SqlType::Text:
            definition += QStringLiteral(" TEXT");
            break;
        case SqlType::Integer:
        case SqlType::Boolean:
            definition += QStringLiteral(" INTEGER");
            break;
        case SqlType::Real:
            definition += QStringLiteral(" REAL");
            break;
        }
        definition += column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        if (column.defaultValue) {
            definition += QStringLiteral(" DEFAULT ");
            const SqlValue& value = *column.defaultValue;
            switch (value.kind()) {
            case SqlValue::Kind::Text:
                definition += textLiteral(value.text());
                break;
            case SqlValue::Kind::Bool:
                // Booleans are stored in INTEGER columns whose CHECK admits just 0 and 1, so the
                // default is written as a digit.
                definition += value.boolean() ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case SqlValue::Kind::Real:
                // The fewest digits that read back as the same double: 0.1 stays 0.1.
                definition += QString::number(value.real(), 'g', QLocale::FloatingPointShortest);
                break;
            default:
                definition += value.toString();
            }
        }
        if (!column.constraintText.isEmpty())
            definition += QLatin1Char(' ') + column.constraintText;

        if (column.name == layout.primaryKey)
            layout.primaryKeyIndex = i;
        // quint64(1) makes the shift 64 bits wide; a plain int is too narrow for the later
        // columns. With columns 0 and 2 required, the mask is binary 101, or 5.
        if (column.requiredOnInsert())
            layout.requiredMask |= quint64(1) << i;
        if (!column.nullable)
            layout.notNullMask |= quint64(1) << i;
        layout.sqlNames.append(column.name);
        layout.fieldNames.append(column.fieldName);
        layout.quotedNames.append(quoteIdentifier(column.name));
        layout.columnDefinitionTexts.append(definition);
        selectList.append(quoteIdentifier(column.name));
        QByteArray key;
        appendJsonString(key, column.name);
        key.append(':');
        layout.jsonKeys.append(key);
        // Moved last, because the lines above still read column.
        layout.columns.append(std::move(column));
    }
    // The primary key must name one of the columns, or the index would still be -1.
    Q_ASSERT(layout.primaryKeyIndex >= 0);
    layout.selectAllPrefix = QStringLiteral("SELECT ") + selectList.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM ") + quoteIdentifier(layout.sqlName);
    return layout;
}
