#include "data/AppDatabase.h"

#include "data/DatabaseFileCheck.h"
#include "data/DbError.h"
#include "data/SchemaCheck.h"
#include "data/schema/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>
#include <utility>

namespace {

bool s_temporaryDirectoryConfigured = false;

// SQLite's folder for temporary files is process-wide; set it once, before the first
// connection, from the UI thread only.
void configureTemporaryDirectoryOnce()
{
    if (s_temporaryDirectoryConfigured)
        return;
    s_temporaryDirectoryConfigured = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        return;
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
}

} // namespace

QString AppDatabase::resolveFilePath(const QString& location)
{
    QString folderOrFile = location;
    if (folderOrFile.isEmpty()) {
        folderOrFile = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (folderOrFile.isEmpty())
            return {};
        return QDir(folderOrFile).filePath(QStringLiteral("brevano.sqlite"));
    }
    if (QFileInfo(folderOrFile).isDir())
        return QDir(folderOrFile).filePath(QStringLiteral("brevano.sqlite"));
    return folderOrFile;
}

namespace {

// Refuses a file whose schema is not the declared one; inside the creation or upgrade
// transaction when there is one, so that nothing of a refused file is changed.
void requireWholeSchema(Connection& connection, const SchemaEntities& schema, const QString& filePath)
{
    const QStringList faults = schemaFaults(connection, schema);
    if (faults.isEmpty())
        return;
    throw DbError(SQLITE_CORRUPT, SQLITE_CORRUPT,
                  QStringLiteral("The database file %1 does not hold the tables of schema version %2 (%3); "
                                 "it was left untouched. Restore a backup.")
                      .arg(QDir::toNativeSeparators(filePath))
                      .arg(AppDatabase::schemaVersion)
                      .arg(faults.join(QStringLiteral("; "))));
}

} // namespace

MigrationStrategy AppDatabase::makeMigrationStrategy(const std::shared_ptr<const SchemaEntities>& schema,
                                                     const QString& filePath)
{
    // Set by a creation or upgrade that has checked the schema already in this open.
    auto checked = std::make_shared<bool>(false);
    MigrationStrategy strategy;
    strategy.checkFile = &checkDatabaseFileWritable;
    strategy.onCreate = [schema, filePath, checked](Connection& connection) {
        schema->createAllEntities(connection);
        // A file without a version may still hold tables of its own that "IF NOT EXISTS" kept.
        requireWholeSchema(connection, *schema, filePath);
        *checked = true;
    };
    strategy.onUpgrade = [schema, filePath, checked](Connection& connection, int from, int to) {
        upgradeSchema(connection, *schema, from, to);
        requireWholeSchema(connection, *schema, filePath);
        *checked = true;
    };
    strategy.prepareConnection = [schema, filePath, checked](Connection& connection) {
        // Before the pragmas, so a refused file is not even switched to the write-ahead log.
        if (!std::exchange(*checked, false))
            requireWholeSchema(connection, *schema, filePath);
        connection.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // A checkpoint inside a commit holds that commit for two syncs of the disk.
        connection.checkpointInBackground();
    };
    return strategy;
}

namespace {
std::shared_ptr<const SchemaEntities> newSchema()
{
    configureTemporaryDirectoryOnce();
    return std::make_shared<const SchemaEntities>();
}
} // namespace

AppDatabase::AppDatabase(const QString& location, QObject* parent)
    : AppDatabase(newSchema(), location, parent)
{
}

AppDatabase::AppDatabase(std::shared_ptr<const SchemaEntities> schema,
                         const QString& location,
                         QObject* parent)
    : Database(resolveFilePath(location),
               schemaVersion,
               makeMigrationStrategy(schema, resolveFilePath(location)),
               parent)
    , m_schema(std::move(schema))
    , m_migrationStrategy(makeMigrationStrategy(m_schema, filePath()))
{
}

AppDatabase::~AppDatabase() { closeAndWait(); }

bool AppDatabase::temporaryDirectoryConfigured() { return s_temporaryDirectoryConfigured; }
