#pragma once

// An index of the schema: its name, its table and columns as the table declares them, and its
// complete creation statement, built from those and executed unchanged.
#include "data/TableLayout.h"

#include <QList>
#include <QString>

class IndexDefinition
{
public:
    IndexDefinition(QString name, bool unique, const TableLayout& table, QList<int> columns);

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] bool isUnique() const { return m_unique; }
    [[nodiscard]] const TableLayout& table() const { return *m_table; }
    // Positions of the indexed columns in the table's declared order.
    [[nodiscard]] const QList<int>& columns() const { return m_columns; }
    [[nodiscard]] QStringList columnNames() const;
    [[nodiscard]] const QString& createStatement() const { return m_statement; }

private:
    QString m_name;
    bool m_unique;
    const TableLayout* m_table;
    QList<int> m_columns;
    QString m_statement;
};
