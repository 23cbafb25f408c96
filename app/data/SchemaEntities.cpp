#include "data/SchemaEntities.h"

#include "data/Connection.h"

QList<const TableDefinition*> SchemaEntities::tables() const
{
    QList<const TableDefinition*> result;
#define BREVANO_DETAIL_APPEND_TABLE(Class, accessor) result.append(&accessor());
    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_APPEND_TABLE)
#undef BREVANO_DETAIL_APPEND_TABLE
    return result;
}

QList<const IndexDefinition*> SchemaEntities::indexes() const
{
    QList<const IndexDefinition*> result;
#define BREVANO_DETAIL_APPEND_INDEX(accessor, name, statement) result.append(&accessor());
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_APPEND_INDEX)
#undef BREVANO_DETAIL_APPEND_INDEX
    return result;
}

QList<SchemaEntity> SchemaEntities::entities() const
{
    QList<SchemaEntity> result;
    for (const TableDefinition* table : tables())
        result.append(SchemaEntity(table));
    for (const IndexDefinition* index : indexes())
        result.append(SchemaEntity(index));
    return result;
}

const TableDefinition* SchemaEntities::tableNamed(QStringView sqlName) const
{
    for (const TableDefinition* table : tables()) {
        if (table->actualTableName() == sqlName)
            return table;
    }
    return nullptr;
}

void SchemaEntities::createAllEntities(Connection& connection) const
{
    for (const SchemaEntity& entity : entities()) {
        if (entity.table())
            connection.createTable(*entity.table());
        else
            connection.createIndex(*entity.index());
    }
}
