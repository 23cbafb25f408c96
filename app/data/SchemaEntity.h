#pragma once

// One entry of the schema list: a table or an index.
#include "data/IndexDefinition.h"
#include "data/TableDefinition.h"

class SchemaEntity
{
public:
    SchemaEntity(const TableDefinition* table)
        : m_table(table)
    {
    }
    SchemaEntity(const IndexDefinition* index)
        : m_index(index)
    {
    }

    // Exactly one of the two is set.
    [[nodiscard]] const TableDefinition* table() const { return m_table; }
    [[nodiscard]] const IndexDefinition* index() const { return m_index; }
    [[nodiscard]] QString name() const { return m_table ? m_table->actualTableName() : m_index->name(); }

private:
    const TableDefinition* m_table = nullptr;
    const IndexDefinition* m_index = nullptr;
};
