#pragma once

// A row of one table as the write path and the change applier handle it: its values by column
// position, each slot empty or pointing at a value held elsewhere (the caller's column map, a
// change's data, a stored row, an envelope value being stamped). Column names are matched to
// positions here and nowhere else; statements, integrity checks and payloads read the slots.
#include "data/DataFwd.h"
#include "data/PresentValues.h"
#include "data/SqlValue.h"
#include "data/TableLayout.h"
#include "data/ValueMap.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <optional>

class RowValues
{
public:
    explicit RowValues(const TableLayout& layout);

    // Points the slots at the entries of `columns`, by name; of a repeated name the first counts.
    // Returns the first name that is no column of the table (nothing is assigned then), or none.
    [[nodiscard]] std::optional<QString> assign(const ValueMap& columns);

    [[nodiscard]] const TableLayout& layout() const { return *m_layout; }
    [[nodiscard]] const SqlValue* operator[](int column) const { return m_slots[column]; }
    void set(int column, const SqlValue* value) { m_slots[column] = value; }
    // The text in a slot, or none when it is empty or holds no text.
    [[nodiscard]] std::optional<QString> text(int column) const;
    // Bit i: slot i holds a value.
    [[nodiscard]] quint64 mask() const;
    [[nodiscard]] PresentValues present() const;
    // Binds the values held, in column order, to parameters `first` + 1 onwards (booleans as 1 or
    // 0); returns the number bound.
    int bindTo(Statement& statement, int first = 0) const;
    // {"column": value, ...} of the values held, in column order.
    [[nodiscard]] QByteArray toJson() const;

private:
    const TableLayout* m_layout;
    QVarLengthArray<const SqlValue*, 64> m_slots;
};

// A whole row read from its table, every column in declared order, with values of its own.
class StoredRow
{
public:
    // The row of that key, or none.
    [[nodiscard]] static std::optional<StoredRow> read(Connection& connection,
                                                       const TableLayout& layout,
                                                       const QString& key);
    // The first row of `statement`, bound by the caller, which selects every column of the table
    // in declared order (selectSql); none when it gives no row.
    [[nodiscard]] static std::optional<StoredRow> first(Connection& connection,
                                                        const TableLayout& layout,
                                                        Statement& statement);

    // A view of the row; valid while this object is.
    [[nodiscard]] RowValues values() const;

private:
    explicit StoredRow(const TableLayout& layout)
        : m_layout(&layout)
    {
    }

    const TableLayout* m_layout;
    QVarLengthArray<SqlValue, 32> m_values;
};
