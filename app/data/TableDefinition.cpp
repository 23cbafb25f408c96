/*
 * Answers questions about a table from its shared layout and turns values into checks, maps and
 * text. Both integrity checks meet in validatePresent, which works on bit masks where bit i is
 * column i. The free functions translate between names and column indexes; those taking
 * PresentValues expect indexes and values side by side, in ascending column order.
 */
#include "data/TableDefinition.h"

#include "data/DbError.h"
#include "data/SqlText.h"
#include "data/detail/RowSupport.h"

#include <QHashFunctions>

#include <mutex>

// Lives behind a shared_ptr because a once_flag cannot be copied while table definitions can.
// Copies share one map, which fits since they have the same layout and alias.
struct TableDefinition::ColumnsByName
{
    std::once_flag once;
    QHash<QString, ColumnDefinition> map;
};

TableDefinition::TableDefinition(const TableLayout& layout, QString alias)
    : m_layout(&layout)
    , m_alias(std::move(alias))
    , m_byName(std::make_shared<ColumnsByName>())
{
}

TableDefinition::~TableDefinition() = default;

QList<ColumnDefinition> TableDefinition::columns() const
{
    // A copy, so that renaming the owner for an alias leaves the layout shared by all definitions
    // of the table untouched.
    QList<ColumnDefinition> result = m_layout->columns;
    if (!m_alias.isEmpty()) {
        for (ColumnDefinition& column : result)
            column.ownerName = m_alias;
    }
    return result;
}

const QHash<QString, ColumnDefinition>& TableDefinition::columnsByName() const
{
    // Concurrent first callers wait until the map is complete; afterwards it is only read, so the
    // returned reference needs no lock.
    std::call_once(m_byName->once, [this] {
        for (const ColumnDefinition& column : columns())
            m_byName->map.insert(column.name, column);
    });
    return m_byName->map;
}

QList<ColumnDefinition> TableDefinition::primaryKey() const
{
    return {columns().at(m_layout->primaryKeyIndex)};
}

QString TableDefinition::createTableStatement() const { return createTableSql(*m_layout, effectiveName()); }

QString TableDefinition::columnDefinitionText(QStringView column) const
{
    const int index = m_layout->indexOf(column);
    return index >= 0 ? m_layout->columnDefinitionTexts[index] : QString();
}

namespace {
const QString& notNullableText()
{
    static const QString text = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
    return text;
}
const QString& requiredText()
{
    static const QString text = QStringLiteral("This value was required, but isn't present");
    return text;
}
} // namespace

VerificationResult TableDefinition::validatePresent(const PresentValues& values, bool isInserting) const
{
    VerificationResult result;
    // With nulls in columns 1 and 2 (binary 110) and NOT NULL on 0 and 1 (011), the result is 010:
    // only column 1 is refused.
    const quint64 nullRefused = values.nullMask & m_layout->notNullMask;
    // With 0 and 2 required (101) and only 0 present (001), 100 remains: column 2 is missing. An
    // update may omit columns.
    const quint64 missing = isInserting ? (m_layout->requiredMask & ~values.mask) : 0;
    if ((nullRefused | missing) == 0)
        return result;
    for (int i = 0; i < m_layout->columnCount; ++i) {
        const quint64 bit = quint64(1) << i;
        // At most one message for each column; a refused null goes before a missing value.
        if (nullRefused & bit)
            result.add(m_layout->fieldNames[i], notNullableText());
        else if (missing & bit)
            result.add(m_layout->fieldNames[i], requiredText());
    }
    return result;
}

VerificationResult TableDefinition::validateIntegrity(const ValueMap& values, bool isInserting) const
{
    PresentValues present;
    // Looks up the table's own names, so other names in the map are ignored here, whereas
    // presentFromMap throws on them.
    for (int i = 0; i < m_layout->columnCount; ++i) {
        if (const SqlValue* value = values.find(m_layout->sqlNames[i]))
            present.add(i, *value);
    }
    return validatePresent(present, isInserting);
}

size_t qHash(const TableDefinition& table, size_t seed) noexcept
{
    // Equal definitions share a layout and an effective name, hence both names hashed here.
    return qHashMulti(seed, table.effectiveName(), table.actualTableName());
}

namespace dataDetail {

PresentValues presentFromMap(const TableLayout& layout, const ValueMap& values)
{
    // The map may list columns in any order; sorting pointers into slots by index first lets the
    // second loop add them in column order.
    QVarLengthArray<const SqlValue*, 32> byColumn(layout.columnCount, nullptr);
    for (const auto& [name, value] : values) {
        const int index = layout.indexOf(name);
        if (index < 0)
            throw DbError(1, 1, QStringLiteral("table %1 has no column named %2").arg(layout.sqlName, name));
        byColumn[index] = &value;
    }
    PresentValues present;
    for (int i = 0; i < layout.columnCount; ++i) {
        if (byColumn[i])
            present.add(i, *byColumn[i]);
    }
    return present;
}

void throwNullInNotNull(const TableLayout& layout, int column)
{
    throw DbError(
        20, 20, QStringLiteral("Null in NOT NULL column %1.%2").arg(layout.sqlName, layout.sqlNames[column]));
}

QVarLengthArray<int, 32> locateColumns(const TableLayout& layout, const ResultRow& row, QStringView prefix)
{
    QVarLengthArray<int, 32> located(layout.columnCount, -1);
    QString key;
    for (int i = 0; i < layout.columnCount; ++i) {
        if (prefix.isEmpty()) {
            located[i] = row.indexOf(layout.sqlNames[i]);
        } else {
            // Prefix "t" and column "id" look up "t.id".
            key = prefix.toString() + QLatin1Char('.') + layout.sqlNames[i];
            located[i] = row.indexOf(key);
        }
    }
    return located;
}

ValueMap columnMap(const TableLayout& layout, const AllValues& values)
{
    ValueMap map;
    for (int i = 0; i < layout.columnCount; ++i)
        map.append(layout.sqlNames[i], values[i]);
    return map;
}

ValueMap jsonMap(const TableLayout& layout, const AllValues& values)
{
    ValueMap map;
    for (int i = 0; i < layout.columnCount; ++i)
        map.append(layout.fieldNames[i], values[i]);
    return map;
}

QString rowText(const TableLayout& layout, const AllValues& values)
{
    QString text = layout.rowTypeName + QLatin1Char('(');
    for (int i = 0; i < layout.columnCount; ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += layout.fieldNames[i] + QStringLiteral(": ") + values[i].toString();
    }
    text += QLatin1Char(')');
    return text;
}

ValueMap presentColumnMap(const TableLayout& layout, const PresentValues& values)
{
    ValueMap map;
    // Entry i is not column i here: its column is indexes[i].
    for (qsizetype i = 0; i < values.values.size(); ++i)
        map.append(layout.sqlNames[values.indexes[i]], values.values[i]);
    return map;
}

QString companionText(const TableLayout& layout, const PresentValues& values, const FieldValue<qint64>* rowid)
{
    QString text = layout.companionName + QLatin1Char('(');
    qsizetype next = 0;
    for (int i = 0; i < layout.columnCount; ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += layout.fieldNames[i] + QStringLiteral(": ");
        // `next` moves on only at a match. With indexes 0 and 3, columns 1 and 2 print as absent
        // while it waits at 3.
        if (next < values.indexes.size() && values.indexes[next] == i)
            text += QStringLiteral("Value(") + values.values[next++].toString() + QLatin1Char(')');
        else
            text += QStringLiteral("Value.absent()");
    }
    // A null pointer omits the rowid entirely, unlike an absent slot, which is printed as absent.
    if (rowid) {
        text += QStringLiteral(", rowid: ");
        text += rowid->present() ? QStringLiteral("Value(%1)").arg(rowid->value())
                                 : QStringLiteral("Value.absent()");
    }
    text += QLatin1Char(')');
    return text;
}

} // namespace dataDetail
