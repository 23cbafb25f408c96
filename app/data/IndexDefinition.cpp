/*
 * Resolves column positions against a table layout that is kept by pointer, so the layout must
 * outlive the index.
 */
#include "data/IndexDefinition.h"

#include "data/SqlText.h"

IndexDefinition::IndexDefinition(QString name, bool unique, const TableLayout& table, QList<int> columns)
    : m_name(std::move(name))
    , m_unique(unique)
    , m_table(&table)
    , m_columns(std::move(columns))
    , m_statement(createIndexSql(m_name, m_unique, table, m_columns))
{
}

QStringList IndexDefinition::columnNames() const
{
    QStringList names;
    // Index order, not table order: positions {2, 0} give the third name, then the first.
    for (const int column : m_columns)
        names << m_table->sqlNames[column];
    return names;
}
