#include "shell/BackupService.h"

#include "core/config/Preferences.h"
#include "core/logging/FileLogger.h"
#include "core/time/Clock.h"
#include "data/AppDatabase.h"
#include "data/DatabaseFileTools.h"
#include "data/DbError.h"
#include "shell/BackupError.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <type_traits>
#include <unistd.h>

namespace {

const QString backupPrefix = QStringLiteral("brevano-");
const QString safetyPrefix = QStringLiteral("brevano-before-restore-");
const QString backupSuffix = QStringLiteral(".sqlite");
// SQLite writes a consistent, compacted copy while the database stays in use.
const QString vacuumInto = QStringLiteral("VACUUM INTO ?");

// The first run of eight digits, "-", six digits: year, month, day, hour, minute, second.
QDateTime stampIn(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d{8})-(\\d{6})"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    return QDateTime::fromString(match.captured(1) + match.captured(2), QStringLiteral("yyyyMMddHHmmss"));
}

void ensureFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return;
    const QString path = QDir::toNativeSeparators(folder);
    throw BackupError(QStringLiteral("Yedek klasörü oluşturulamadı: ") + path,
                      QStringLiteral("The backup folder could not be created: ") + path);
}

// A rename within one folder replaces the target in one step: it is the old file or the new.
void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(from);
    throw BackupError(QStringLiteral("Dosya yerine konamadı: %1 (%2)").arg(to, reason),
                      QStringLiteral("The file could not be put in place: %1 (%2)").arg(to, reason));
}

// The copy is written beside the target and renamed over it, so a failure (a full disk) leaves
// whatever stood there whole.
void copyReplacing(const QString& source, const QString& target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        throw BackupError(QStringLiteral("Dosya kopyalanamadı: %1 → %2").arg(source, target),
                          QStringLiteral("The file could not be copied: %1 → %2").arg(source, target));
    }
    renameOver(partial, target);
}

// Runs `work` on a pool thread; what it throws reaches the awaiting caller.
template <typename Fn> QCoro::Task<std::invoke_result_t<Fn&>> offThread(Fn work)
{
    using R = std::invoke_result_t<Fn&>;
    struct Outcome
    {
        std::optional<R> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Flushes a file or a folder (its entries) to the disk; a failure only costs durability, which
// the next backup restores, so it is logged and not thrown.
void syncToDisk(const QString& path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0 || ::fsync(handle) != 0)
        logWarning(QStringLiteral("Yedek diske yazdırılamadı"),
                   path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (handle >= 0)
        ::close(handle);
}

} // namespace

QList<BackupInfo> BackupService::listFolder(const QString& folder, const QSet<QString>& writing)
{
    QList<BackupInfo> backups;
    const QDir dir(folder);
    if (!dir.exists())
        return backups;
    const QFileInfoList files = dir.entryInfoList({backupPrefix + QLatin1Char('*') + backupSuffix},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // A copy still being written is neither listed nor pruned.
        if (writing.contains(file.fileName()))
            continue;
        const QDateTime stamped = stampIn(file.fileName());
        backups.append(
            {file.absoluteFilePath(), stamped.isValid() ? stamped : file.lastModified(), file.size()});
    }
    std::stable_sort(backups.begin(), backups.end(),
                     [](const BackupInfo& a, const BackupInfo& b) { return a.time > b.time; });
    return backups;
}

BackupService::BackupService(AppDatabase& database,
                             QString backupsFolder,
                             std::shared_ptr<Preferences> prefs,
                             std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_folder(std::move(backupsFolder))
    , m_prefs(std::move(prefs))
    , m_clock(std::move(clock))
{
}

QString BackupService::stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString BackupService::freeFileName(const QString& folder,
                                    const QString& prefix,
                                    const QDateTime& time,
                                    const QSet<QString>& taken)
{
    const QDir dir(folder);
    const QString base = prefix + stamp(time);
    QString name = base + backupSuffix;
    for (int n = 2; dir.exists(name) || taken.contains(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + backupSuffix;
    return name;
}

QList<BackupInfo> BackupService::listBackups() const { return listFolder(m_folder, *m_writing); }

QCoro::Task<BackupInfo> BackupService::createBackup()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs());
    // What the rest needs is held here: the service may go with its scope while SQLite writes.
    const QString folder = m_folder;
    const std::shared_ptr<Preferences> prefs = m_prefs;
    const std::shared_ptr<QSet<QString>> writing = m_writing;
    const QPointer<AppDatabase> database(&m_database);
    // Every touch of the file system runs on a pool thread and the copy on the database worker,
    // so the UI thread only hands work on: a slow or busy disk never holds the screen.
    QCoro::Task<QString> naming = offThread([folder, now, taken = *writing] {
        ensureFolder(folder);
        return freeFileName(folder, backupPrefix, now, taken);
    });
    QString name = co_await std::move(naming);
    // Another backup of the same second may have taken the name meanwhile.
    if (writing->contains(name))
        name = freeFileName(folder, backupPrefix, now, *writing);
    if (!database)
        throw BackupError(QStringLiteral("Yedek alınamadı: veritabanı kapandı"),
                          QStringLiteral("The backup could not be made: the database was closed"));
    const QString path = QDir(folder).absoluteFilePath(name);
    writing->insert(name);
    QCoro::Task<int> copying = database->execute(vacuumInto, {path});
    std::optional<DbError> failure;
    try {
        co_await std::move(copying);
    } catch (const DbError& error) {
        failure = error;
    }
    if (failure) {
        // A copy cut short by a full disk is no backup.
        QCoro::Task<bool> removing = offThread([path] { return QFile::remove(path); });
        co_await std::move(removing);
        writing->remove(name);
        const QString shown = QDir::toNativeSeparators(folder);
        throw BackupError(
            QStringLiteral("Yedek alınamadı (%1): %2").arg(shown, failure->message()),
            QStringLiteral("The backup could not be made (%1): %2").arg(shown, failure->message()));
    }
    // The new name is made durable with the file, so a power cut after "backup.lastAt" is stored
    // can't lose the backup it speaks of.
    QCoro::Task<qint64> settling = offThread([path, folder] {
        syncToDisk(path);
        syncToDisk(folder);
        return QFileInfo(path).size();
    });
    const qint64 size = co_await std::move(settling);
    writing->remove(name);
    QCoro::Task<void> recording = prefs->setIntOffThread(lastAtKey, now.toMSecsSinceEpoch());
    co_await std::move(recording);
    QCoro::Task<bool> pruning = offThread([folder, taken = *writing] {
        pruneFolder(folder, taken);
        return true;
    });
    co_await std::move(pruning);
    co_return BackupInfo{path, now, size};
}

void BackupService::pruneBackups() const { pruneFolder(m_folder, *m_writing); }

void BackupService::pruneFolder(const QString& folder, const QSet<QString>& writing)
{
    const QList<BackupInfo> backups = listFolder(folder, writing);
    for (qsizetype i = keep; i < backups.size(); ++i) {
        if (!QFile::remove(backups[i].path))
            logWarning(QStringLiteral("Eski yedek silinemedi"), backups[i].path);
    }
}

bool BackupService::isValidBackupFile(const QString& path)
{
    QFile file(path);
    if (file.size() < minimumFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16).startsWith("SQLite format 3");
}

QCoro::Task<bool> BackupService::isRestorableBackupFile(QString path)
{
    QFuture<bool> checking = QtConcurrent::run(
        [path] { return isValidBackupFile(path) && databaseFilePassesIntegrityCheck(path); });
    const bool restorable = co_await checking;
    co_return restorable;
}

QCoro::Task<bool> BackupService::requestRestore(BackupInfo info)
{
    QCoro::Task<bool> checking = isRestorableBackupFile(info.path);
    const bool restorable = co_await std::move(checking);
    if (!restorable) {
        logWarning(QStringLiteral("Yedek dosyası geçersiz veya bulunamadı"), info.path);
        co_return false;
    }
    m_prefs->setString(pendingRestoreKey, info.path);
    co_return true;
}

bool BackupService::applyPendingRestore(const QString& backupsFolder,
                                        const QString& databaseFile,
                                        Preferences& prefs,
                                        const QDateTime& now)
{
    const std::optional<QString> pending = prefs.stringValue(pendingRestoreKey);
    if (!pending)
        return false;
    prefs.remove(pendingRestoreKey);
    if (!isValidBackupFile(*pending) || !databaseFilePassesIntegrityCheck(*pending)) {
        logWarning(QStringLiteral("Bekleyen geri yükleme atlandı: yedek dosyası geçersiz veya bulunamadı"),
                   *pending);
        return false;
    }
    ensureFolder(backupsFolder);
    const QString wal = databaseFile + QStringLiteral("-wal");
    const QString shm = databaseFile + QStringLiteral("-shm");
    if (QFile::exists(databaseFile)) {
        const QString safety =
            QDir(backupsFolder).absoluteFilePath(freeFileName(backupsFolder, safetyPrefix, now));
        try {
            // Commits after the last checkpoint live only in "-wal" (always so after a crash).
            checkpointDatabaseFile(databaseFile);
        } catch (const DbError& error) {
            // A file SQLite can't open is kept as it is, with its "-wal" beside the copy.
            logWarning(QStringLiteral("Geri yükleme öncesi veritabanı birleştirilemedi"), error.message());
            if (QFile::exists(wal))
                copyReplacing(wal, safety + QStringLiteral("-wal"));
        }
        copyReplacing(databaseFile, safety);
    }
    // The backup is whole beside the database before anything of the current one goes.
    const QString incoming = databaseFile + QStringLiteral(".restoring");
    copyReplacing(*pending, incoming);
    QFile::remove(wal);
    QFile::remove(shm);
    renameOver(incoming, databaseFile);
    return true;
}
