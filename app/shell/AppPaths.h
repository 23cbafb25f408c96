#pragma once

#include <QString>

// Where the program keeps its files. Paths are joined with the platform's separator.
class AppPaths
{
public:
    // The application-support folder (database, preferences, logs, backups, seed PINs).
    [[nodiscard]] static QString appDataFolder();
    [[nodiscard]] static QString databaseFile(const QString& appDataFolder);
    // The device's database backups: "backups" in the application-support folder.
    [[nodiscard]] static QString backupsFolder(const QString& appDataFolder);
    // Exported reports: the user's documents folder, "Brevano", "Raporlar".
    [[nodiscard]] static QString reportsFolder();
};
