/*
 * Derives the program's folders and files from the platform's standard locations; it only builds
 * path strings and creates nothing on disk.
 */
#include "shell/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

QString AppPaths::appDataFolder()
{
    // Qt includes the organisation and application names in this location, so they must be set
    // before the call.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::databaseFile(const QString& appDataFolder)
{
    return QDir::toNativeSeparators(QDir(appDataFolder).filePath(QStringLiteral("brevano.sqlite")));
}

QString AppPaths::backupsFolder(const QString& appDataFolder)
{
    return QDir::toNativeSeparators(QDir(appDataFolder).filePath(QStringLiteral("backups")));
}

QString AppPaths::reportsFolder()
{
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return QDir::toNativeSeparators(documents.filePath(QStringLiteral("Brevano/Raporlar")));
}
