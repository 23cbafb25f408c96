#pragma once

// One row of a query result: the values under their result column names. Rows of one result
// share the list of names.
#include "data/SqlValue.h"

#include <QList>
#include <QStringList>
#include <QStringView>

class ResultRow
{
public:
    ResultRow() = default;
    ResultRow(QStringList names, QList<SqlValue> values)
        : m_names(std::move(names))
        , m_values(std::move(values))
    {
    }

    [[nodiscard]] int size() const { return int(m_values.size()); }
    [[nodiscard]] const QStringList& columnNames() const { return m_names; }
    [[nodiscard]] int indexOf(QStringView name) const
    {
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name)
                return int(i);
        }
        return -1;
    }
    [[nodiscard]] bool contains(QStringView name) const { return indexOf(name) >= 0; }
    [[nodiscard]] const SqlValue& at(int index) const { return m_values[index]; }
    // The value under `name`; null when the result has no such column.
    [[nodiscard]] SqlValue value(QStringView name) const
    {
        const int index = indexOf(name);
        return index >= 0 ? m_values[index] : SqlValue();
    }
    [[nodiscard]] const QList<SqlValue>& values() const { return m_values; }

private:
    QStringList m_names;
    QList<SqlValue> m_values;
};
