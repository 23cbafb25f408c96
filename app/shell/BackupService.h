#pragma once

#include "shell/BackupInfo.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class AppDatabase;
class Clock;
class Preferences;

// The device's copies of its database file, in its backups folder: "brevano-" + stamp +
// ".sqlite" ("-2", "-3", ... before ".sqlite" when the name is taken), written by SQLite's
// "VACUUM INTO" on the database worker while the database stays in use. Only the newest 14
// files named "brevano-*.sqlite" stay, the safety copies made before a restore included.
// A restore is recorded here and applied by the next opening of the database.
class BackupService
{
public:
    static constexpr int keep = 14;
    static constexpr qint64 minimumFileSize = 100;
    static inline const QString lastAtKey = QStringLiteral("backup.lastAt");
    static inline const QString pendingRestoreKey = QStringLiteral("backup.pendingRestore");

    BackupService(AppDatabase& database,
                  QString backupsFolder,
                  std::shared_ptr<Preferences> prefs,
                  std::shared_ptr<const Clock> clock);

    [[nodiscard]] const QString& backupsFolder() const { return m_folder; }

    // Newest first; empty when the folder does not exist.
    [[nodiscard]] QList<BackupInfo> listBackups() const;
    // Creates the folder when missing, writes the copy and records "backup.lastAt", then prunes.
    // A failure (folder not creatable or writable, disk full) throws BackupError, leaves no
    // partial file and keeps "backup.lastAt".
    QCoro::Task<BackupInfo> createBackup();
    // Deletes every backup after the newest 14; a file that can't be deleted is skipped.
    void pruneBackups() const;

    // Quick test of a chosen file: it exists, has at least 100 bytes and begins with
    // "SQLite format 3".
    [[nodiscard]] static bool isValidBackupFile(const QString& path);
    // The quick test and SQLite's integrity check, on a worker thread.
    [[nodiscard]] static QCoro::Task<bool> isRestorableBackupFile(QString path);
    // Records the file for the next opening of the database when it is restorable.
    QCoro::Task<bool> requestRestore(BackupInfo info);

    // Run before the database is opened. Consumes "backup.pendingRestore" (so a restore is tried
    // once), and when the recorded file is restorable: checkpoints the current database so its
    // commits still in "-wal" are in the file, saves it as "brevano-before-restore-" + stamp +
    // ".sqlite", and puts the backup in its place (written beside it, then renamed over it).
    // False when nothing was restored; a copy that fails throws BackupError with the database
    // as it was.
    static bool applyPendingRestore(const QString& backupsFolder,
                                    const QString& databaseFile,
                                    Preferences& prefs,
                                    const QDateTime& now);

    // "20240501-140307" of the local time.
    [[nodiscard]] static QString stamp(const QDateTime& time);
    // The first free "<prefix><stamp>[-n].sqlite" in `folder`, skipping `taken` as well.
    [[nodiscard]] static QString freeFileName(const QString& folder,
                                              const QString& prefix,
                                              const QDateTime& time,
                                              const QSet<QString>& taken = {});

private:
    static QList<BackupInfo> listFolder(const QString& folder, const QSet<QString>& writing);
    static void pruneFolder(const QString& folder, const QSet<QString>& writing);

    AppDatabase& m_database;
    QString m_folder;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<const Clock> m_clock;
    // Names of backups being written, so two started in the same second take different names.
    std::shared_ptr<QSet<QString>> m_writing = std::make_shared<QSet<QString>>();
};
