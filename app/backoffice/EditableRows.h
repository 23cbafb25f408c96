#pragma once

// The lines of an editor's list (portions, options): each gets a key of its own when added, so
// the inputs of a line stay attached to it when lines above it are removed.
#include <QList>

template <typename Row> class EditableRows
{
public:
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    [[nodiscard]] bool isEmpty() const { return m_rows.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_rows.size(); }

    // Appends `row` under a new key and returns the key.
    int append(Row row)
    {
        row.key = m_nextKey;
        m_rows.append(std::move(row));
        return m_nextKey++;
    }
    bool remove(int key)
    {
        return m_rows.removeIf([key](const Row& row) { return row.key == key; }) > 0;
    }
    [[nodiscard]] Row* find(int key)
    {
        for (Row& row : m_rows) {
            if (row.key == key)
                return &row;
        }
        return nullptr;
    }

private:
    QList<Row> m_rows;
    int m_nextKey = 1;
};
