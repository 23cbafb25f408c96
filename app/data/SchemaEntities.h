#pragma once

// The schema in creation order: every table, then every index. One lazily built object per
// table and per index; the list is walked to create a new file, by the upgrade steps, and by
// whoever needs a table by its SQL name. This header names the tables without declaring them:
// a caller includes the table headers it uses (data/tables/...), so a change of one table
// rebuilds only its users.
#include "data/DataFwd.h"
#include "data/schema/SchemaIndexes.h"
#include "data/schema/SchemaTables.h"

#include <QList>
#include <QStringView>

#include <memory>

class SchemaEntities
{
public:
    SchemaEntities();
    ~SchemaEntities();
    SchemaEntities(const SchemaEntities&) = delete;
    SchemaEntities& operator=(const SchemaEntities&) = delete;

#define BREVANO_DETAIL_TABLE_ACCESSOR(Class, accessor) [[nodiscard]] const Class& accessor() const;
#define BREVANO_DETAIL_INDEX_ACCESSOR(accessor, ...) [[nodiscard]] const IndexDefinition& accessor() const;
    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_TABLE_ACCESSOR)
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_INDEX_ACCESSOR)
#undef BREVANO_DETAIL_TABLE_ACCESSOR
#undef BREVANO_DETAIL_INDEX_ACCESSOR

    // Every table, then every index, in creation order (builds every object).
    [[nodiscard]] QList<SchemaEntity> entities() const;
    [[nodiscard]] QList<const TableDefinition*> tables() const;
    [[nodiscard]] QList<const IndexDefinition*> indexes() const;
    // The table whose SQL name is `sqlName`, or null.
    [[nodiscard]] const TableDefinition* tableNamed(QStringView sqlName) const;
    // The unique indexes of the table with that layout, in list order.
    [[nodiscard]] QList<const IndexDefinition*> uniqueIndexesOf(const TableLayout& table) const;

    // A new file: every table ("CREATE TABLE IF NOT EXISTS"), then every index, in list order.
    void createAllEntities(Connection& connection) const;

private:
    struct Objects;
    std::unique_ptr<Objects> m_objects;
};
