#include "data/AppDatabase.h"

#include "data/schema/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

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

MigrationStrategy AppDatabase::makeMigrationStrategy(const std::shared_ptr<const SchemaEntities>& schema)
{
    MigrationStrategy strategy;
    strategy.onCreate = [schema](Connection& connection) { schema->createAllEntities(connection); };
    strategy.onUpgrade = [schema](Connection& connection, int from, int to) {
        upgradeSchema(connection, *schema, from, to);
    };
    strategy.prepareConnection = [](Connection& connection) {
        connection.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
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
    : Database(resolveFilePath(location), schemaVersion, makeMigrationStrategy(schema), parent)
    , m_schema(std::move(schema))
    , m_migrationStrategy(makeMigrationStrategy(m_schema))
{
}

AppDatabase::~AppDatabase() { closeAndWait(); }

bool AppDatabase::temporaryDirectoryConfigured() { return s_temporaryDirectoryConfigured; }
