/*
 * Maps named values onto a table's column positions and hands them on as bound parameters, a bit
 * mask or JSON. RowValues holds only pointers, so whatever it points at has to outlive it, while
 * StoredRow owns the values it read and lends them out through a RowValues view. Empty slots are
 * passed over, which keeps an absent column distinct from one holding null.
 */
#include "sync/RowValues.h"

#include "data/Connection.h"
#include "data/JsonText.h"
#include "data/SqlText.h"

namespace {

const char rowValuesScope = 0; // the address keys this file's statements

} // namespace

RowValues::RowValues(const TableLayout& layout)
    : m_layout(&layout)
    , m_slots(layout.columnCount, nullptr)
{
}

std::optional<QString> RowValues::assign(const ValueMap& columns)
{
    // Work goes into a copy, so an unknown name halfway through leaves the slots as they were.
    QVarLengthArray<const SqlValue*, 64> assigned = m_slots;
    int hint = 0;
    for (const auto& [name, value] : columns) {
        const int index = m_layout->indexOf(name, hint);
        if (index < 0)
            return name;
        // A slot filled before the call also keeps its value; `columns` only fills empty ones.
        if (!assigned[index])
            assigned[index] = &value;
        hint = index + 1;
    }
    m_slots = assigned;
    return std::nullopt;
}

std::optional<QString> RowValues::text(int column) const
{
    const SqlValue* value = m_slots[column];
    if (!value || value->kind() != SqlValue::Kind::Text)
        return std::nullopt;
    return value->text();
}

quint64 RowValues::mask() const
{
    // Slots 0 and 3 held give 1 + 8 = 9.
    quint64 mask = 0;
    for (int i = 0; i < m_layout->columnCount; ++i) {
        if (m_slots[i])
            mask |= quint64(1) << i;
    }
    return mask;
}

PresentValues RowValues::present() const
{
    PresentValues present;
    for (int i = 0; i < m_layout->columnCount; ++i) {
        if (m_slots[i])
            present.add(i, *m_slots[i]);
    }
    return present;
}

// Parameters are numbered without gaps: with `first` 2 and slots 0 and 3 held, the values go to
// parameters 3 and 4 and the result is 2. The statement must therefore list the same columns in
// the same order.
int RowValues::bindTo(Statement& statement, int first) const
{
    int index = first;
    for (const SqlValue* value : m_slots) {
        if (value)
            statement.bindValue(++index, *value);
    }
    return index - first;
}

QByteArray RowValues::toJson() const
{
    QByteArray out;
    out.reserve(32 * m_layout->columnCount + 2);
    out.append('{');
    bool first = true;
    for (int i = 0; i < m_layout->columnCount; ++i) {
        if (!m_slots[i])
            continue;
        // The comma depends on what was written, not on `i`, because leading slots may be empty.
        if (!first)
            out.append(',');
        first = false;
        out.append(m_layout->jsonKeys[i]);
        appendJsonValue(out, *m_slots[i]);
    }
    out.append('}');
    return out;
}

std::optional<StoredRow> StoredRow::read(Connection& connection,
                                         const TableLayout& layout,
                                         const QString& key)
{
    QList<int> every;
    Statement& statement = connection.cachedStatement(StatementKey{&rowValuesScope, &layout, 0, 0}, [&] {
        for (int i = 0; i < layout.columnCount; ++i)
            every << i;
        return selectByKeySql(layout, every);
    });
    statement.bindText(1, key);
    return first(connection, layout, statement);
}

std::optional<StoredRow> StoredRow::first(Connection& connection,
                                          const TableLayout& layout,
                                          Statement& statement)
{
    std::optional<StoredRow> row;
    connection.forEachRow(statement, [&](const RowCursor& cursor) {
        // The callback cannot end the loop, so rows after the first are passed over here.
        if (row)
            return;
        row.emplace(StoredRow(layout));
        for (int i = 0; i < layout.columnCount; ++i)
            row->m_values.append(cursor.value(i));
    });
    return row;
}

// The slots point into `m_values`, which keeps up to 32 values inside the object itself, so moving
// the StoredRow also invalidates a view taken earlier.
RowValues StoredRow::values() const
{
    RowValues view(*m_layout);
    for (int i = 0; i < m_values.size(); ++i)
        view.set(i, &m_values[i]);
    return view;
}
