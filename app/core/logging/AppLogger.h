#pragma once

#include "core/logging/LogLevel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfoList>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>

// The sizes the log folder keeps to (see AppLogger).
struct LogFolderLimits
{
    qint64 maxFileBytes = 16 * 1024 * 1024;
    qint64 maxFolderBytes = 64 * 1024 * 1024;
};

// The daily log files of the process. Entries are formatted when they are logged and appended
// by one writer thread in the order of the calls, so callers on any thread never wait and
// entries never interleave, not even when several threads log at once.
// The folder's size is capped whatever is logged: a day's file takes entries up to its cap and
// then one line saying so, and when a new file begins, the oldest files go until the folder holds
// room for it.
class AppLogger
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int retentionDays = 7;
    static constexpr int recentLineCount = 300;

    explicit AppLogger(QString directory,
                       Clock clock = &QDateTime::currentDateTime,
                       LogFolderLimits limits = LogFolderLimits());
    // Waits for the queued entries, so none is lost when the process ends normally.
    ~AppLogger();
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    [[nodiscard]] const QString& directory() const { return m_directory; }

    // "2024-05-01T14:03:07.512 WARNING message | error" plus the trimmed stack trace on the
    // following lines; always ends with a line break.
    [[nodiscard]] static QString formatEntry(const QDateTime& time,
                                             LogLevel level,
                                             const QString& message,
                                             const std::optional<QString>& error = std::nullopt,
                                             const std::optional<QString>& stackTrace = std::nullopt);
    // The file that holds the entries of `time`'s local date: "brevano-20240501.log".
    [[nodiscard]] QString filePathFor(const QDateTime& time) const;

    // Queues one entry with the time taken now; returns at once. A file-system failure loses
    // that entry only.
    void log(LogLevel level,
             const QString& message,
             const std::optional<QString>& error = std::nullopt,
             const std::optional<QString>& stackTrace = std::nullopt);

    // Completes when every entry logged before the call has been written.
    [[nodiscard]] QCoro::Task<void> whenWritten();
    // The same, blocking: for the last words of a dying process only.
    void waitUntilWritten();

    // Deletes the log files of 7 days ago and older (by name, so the current day's file is
    // never touched); failures to delete are skipped. Runs on the writer, beside logging.
    QFuture<void> pruneOldLogs();

    // Log files, newest first. Throws std::runtime_error when the folder cannot be listed.
    [[nodiscard]] QFileInfoList listLogFiles() const;
    // The last 300 lines of the log files, oldest first, after every queued entry is written.
    [[nodiscard]] QCoro::Task<QStringList> readRecentLogLines();

private:
    // Queues `work` on the writer after everything queued before; the future finishes with it.
    // The caller holds m_queueMutex.
    QFuture<void> enqueue(std::function<void()> work);
    // On the writer thread only, as are the members after it. `time` is the entry's.
    void appendToFile(const QString& path, const QString& text, const QDateTime& time);
    // A new day's file begins: its size so far, and the oldest files removed while the folder
    // has no room for a whole day's file.
    void beginFile(const QString& path);

    QString m_directory;
    Clock m_clock;
    LogFolderLimits m_limits;
    QString m_filePath;      // the file being written
    qint64 m_fileBytes = 0;  // its size
    bool m_fileFull = false; // its cap was reached and said so
    QThreadPool m_writer;
    std::mutex m_queueMutex;
    QFuture<void> m_pendingWrites;
};
