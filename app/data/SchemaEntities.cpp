/*
 * Expands the two macro lists of tables and indexes several times over: into compile-time checks,
 * lazy holders, accessors and the lists that the other methods walk. An entry added to a list
 * therefore reaches all of these without further edits here. An accessor builds its object through
 * the holder in Objects when it is first needed, and tables() and indexes() call the accessors in
 * list order.
 */
#include "data/SchemaEntities.h"

#include "data/Connection.h"
#include "data/IndexDefinition.h"
#include "data/SchemaEntity.h"
#include "data/detail/Lazy.h"
#include "data/tables/AllTables.h"

namespace {

// Whether a table declares every column an index names: checked when this file compiles.
template <std::size_t N>
constexpr bool declaresColumns(const dataDetail::ColumnLayout (&columns)[N],
                               std::initializer_list<const char*> names)
{
    // Each name is searched among all columns; one that is not found settles the answer, and an
    // empty list of names passes.
    for (const char* name : names) {
        bool found = false;
        for (const dataDetail::ColumnLayout& column : columns)
            found = found || dataDetail::sameText(column.sqlName, name);
        if (!found)
            return false;
    }
    return true;
}

// The trailing arguments are the index's column names. `name` has to be a string literal, since it
// is joined with the message at compile time.
#define BREVANO_DETAIL_CHECK_INDEX(accessor, name, kind, Table, ...)                                         \
    static_assert(declaresColumns(Table::Meta::columns, {__VA_ARGS__}),                                      \
                  "index " name " names a column that its table does not declare");
BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_CHECK_INDEX)
#undef BREVANO_DETAIL_CHECK_INDEX

constexpr bool Unique = true;
constexpr bool Plain = false;

// Turns column names into positions in the table's layout, keeping their order because it is the
// order of the index: with columns a, b, c, the names {"c", "a"} give 2, 0. The static_assert
// above has already ruled out unknown names.
template <typename Table>
IndexDefinition makeIndex(const char* name, bool unique, std::initializer_list<const char*> columns)
{
    const TableLayout& layout = Table::Meta::layout();
    QList<int> positions;
    for (const char* column : columns)
        positions << layout.indexOf(QString::fromUtf8(column));
    return IndexDefinition(QString::fromUtf8(name), unique, layout, positions);
}

} // namespace

// One holder per table and index, named like its accessor. Defined here so that the header needs
// no table declarations.
struct SchemaEntities::Objects
{
#define BREVANO_DETAIL_TABLE_HOLDER(Class, accessor) dataDetail::Lazy<Class> accessor;
#define BREVANO_DETAIL_INDEX_HOLDER(accessor, ...) dataDetail::Lazy<IndexDefinition> accessor;
    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_TABLE_HOLDER)
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_INDEX_HOLDER)
#undef BREVANO_DETAIL_TABLE_HOLDER
#undef BREVANO_DETAIL_INDEX_HOLDER
};

SchemaEntities::SchemaEntities()
    : m_objects(std::make_unique<Objects>())
{
}

// Has to stand where Objects is complete, as unique_ptr deletes it here.
SchemaEntities::~SchemaEntities() = default;

// The accessor is const yet may fill its holder: constness of the unique_ptr does not extend to
// the object it points to.
#define BREVANO_DETAIL_TABLE_ACCESSOR(Class, accessor)                                                       \
    const Class& SchemaEntities::accessor() const                                                            \
    {                                                                                                        \
        return m_objects->accessor.get([] { return Class(); });                                              \
    }
#define BREVANO_DETAIL_INDEX_ACCESSOR(accessor, name, kind, Table, ...)                                      \
    const IndexDefinition& SchemaEntities::accessor() const                                                  \
    {                                                                                                        \
        return m_objects->accessor.get([] { return makeIndex<Table>(name, kind, {__VA_ARGS__}); });          \
    }
BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_TABLE_ACCESSOR)
BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_INDEX_ACCESSOR)
#undef BREVANO_DETAIL_TABLE_ACCESSOR
#undef BREVANO_DETAIL_INDEX_ACCESSOR

QList<const TableDefinition*> SchemaEntities::tables() const
{
    // The pointers do not own anything; the objects belong to the holders in m_objects, so the
    // list must not outlive this SchemaEntities.
    QList<const TableDefinition*> result;
#define BREVANO_DETAIL_APPEND_TABLE(Class, accessor) result.append(&accessor());
    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_APPEND_TABLE)
#undef BREVANO_DETAIL_APPEND_TABLE
    return result;
}

QList<const IndexDefinition*> SchemaEntities::indexes() const
{
    QList<const IndexDefinition*> result;
#define BREVANO_DETAIL_APPEND_INDEX(accessor, ...) result.append(&accessor());
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_APPEND_INDEX)
#undef BREVANO_DETAIL_APPEND_INDEX
    return result;
}

QList<SchemaEntity> SchemaEntities::entities() const
{
    QList<SchemaEntity> result;
    // Tables go first because SQLite can't create an index on a table that does not exist yet.
    for (const TableDefinition* table : tables())
        result.append(SchemaEntity(table));
    for (const IndexDefinition* index : indexes())
        result.append(SchemaEntity(index));
    return result;
}

const TableDefinition* SchemaEntities::tableNamed(QStringView sqlName) const
{
    // An exact, case-sensitive comparison, unlike SQLite's own lookup of names: "Users" does not
    // find "users".
    for (const TableDefinition* table : tables()) {
        if (table->actualTableName() == sqlName)
            return table;
    }
    return nullptr;
}

QList<const IndexDefinition*> SchemaEntities::uniqueIndexesOf(const TableLayout& table) const
{
    QList<const IndexDefinition*> result;
    for (const IndexDefinition* index : indexes()) {
        // Layouts are compared by address, so the caller must pass the table's own layout object;
        // an equal copy matches nothing.
        if (index->isUnique() && &index->table() == &table)
            result.append(index);
    }
    return result;
}

void SchemaEntities::createAllEntities(Connection& connection) const
{
    for (const SchemaEntity& entity : entities()) {
        // An entity holds either a table or an index, so without a table the index pointer can be
        // dereferenced.
        if (entity.table())
            connection.createTable(*entity.table());
        else
            connection.createIndex(*entity.index());
    }
}
