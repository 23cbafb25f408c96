#pragma once

// The one database of the process: the file "brevano.sqlite" (in the application-support folder
// unless told otherwise), schema version 8, one object per table and index, and the open step
// that creates a new file, upgrades an older one or refuses one written by a newer program, one
// it can't write, or one whose tables, columns or indexes are not those declared. The table
// accessors return declared-only types: include the table headers you use.
#include "data/Database.h"
#include "data/SchemaEntities.h"
#include "data/SchemaEntity.h"

#include <QString>

#include <memory>

#define BREVANO_DETAIL_FORWARD_TABLE(Class, accessor)                                                        \
    [[nodiscard]] const Class& accessor() const { return m_schema->accessor(); }
#define BREVANO_DETAIL_FORWARD_INDEX(accessor, ...)                                                          \
    [[nodiscard]] const IndexDefinition& accessor() const { return m_schema->accessor(); }

class AppDatabase : public Database
{
    Q_OBJECT
public:
    static constexpr int schemaVersion = 10;

    // `location`: an existing folder (the file is "brevano.sqlite" in it) or the file's full
    // path; empty means the application-support folder.
    explicit AppDatabase(const QString& location = {}, QObject* parent = nullptr);
    ~AppDatabase() override;

    [[nodiscard]] static QString resolveFilePath(const QString& location);

    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_FORWARD_TABLE)
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_FORWARD_INDEX)

    [[nodiscard]] const SchemaEntities& schema() const { return *m_schema; }
    [[nodiscard]] QList<SchemaEntity> schemaEntities() const { return m_schema->entities(); }
    [[nodiscard]] const MigrationStrategy& migrationStrategy() const { return m_migrationStrategy; }

    // Whether this process has set SQLite's folder for temporary files (done once, by the
    // first AppDatabase).
    [[nodiscard]] static bool temporaryDirectoryConfigured();

private:
    AppDatabase(std::shared_ptr<const SchemaEntities> schema, const QString& location, QObject* parent);
    static MigrationStrategy makeMigrationStrategy(const std::shared_ptr<const SchemaEntities>& schema,
                                                   const QString& filePath);

    std::shared_ptr<const SchemaEntities> m_schema;
    MigrationStrategy m_migrationStrategy;
};
