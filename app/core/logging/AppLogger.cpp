/*
 * Writes log entries to one file per day on a single writer thread and reads them back. log()
 * formats the entry on the caller's thread and queues the append; the future of the newest append
 * is kept, so waiting for that one covers the entries queued earlier. m_queueMutex guards the
 * queueing and that future, while the state of the current file needs no lock because the writer
 * thread alone touches it. When an entry's path differs from the current one, the writer starts
 * that file and trims the folder before it appends.
 */
#include "core/logging/AppLogger.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <algorithm>
#include <stdexcept>

// The pending future starts out finished, so waiting before the first entry returns at once.
AppLogger::AppLogger(QString directory, Clock clock, LogFolderLimits limits)
    : m_directory(std::move(directory))
    , m_clock(std::move(clock))
    , m_limits(limits)
    , m_pendingWrites(QtFuture::makeReadyFuture())
{
    // One thread that never expires keeps the entries in call order.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
}

// Queued work reaches the members through its captured this, so it has to end before they are
// destroyed.
AppLogger::~AppLogger() { m_writer.waitForDone(); }

QString AppLogger::formatEntry(const QDateTime& time,
                               LogLevel level,
                               const QString& message,
                               const std::optional<QString>& error,
                               const std::optional<QString>& stackTrace)
{
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    text += QLatin1Char(' ');
    // Padded to the length of "WARNING", so messages start in the same column: "INFO" gets three
    // spaces.
    text += logLevelName(level).leftJustified(7, QLatin1Char(' '));
    text += QLatin1Char(' ');
    text += message;
    if (error) {
        text += QStringLiteral(" | ");
        text += *error;
    }
    if (stackTrace) {
        text += QLatin1Char('\n');
        text += stackTrace->trimmed();
    }
    text += QLatin1Char('\n');
    return text;
}

QString AppLogger::filePathFor(const QDateTime& time) const
{
    const QString name = QStringLiteral("brevano-") + time.date().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral(".log");
    return QDir(m_directory).filePath(name);
}

void AppLogger::log(LogLevel level,
                    const QString& message,
                    const std::optional<QString>& error,
                    const std::optional<QString>& stackTrace)
{
    const QDateTime now = m_clock();
    // The entry's own date picks the file, so an entry of 23:59:59.999 written after midnight
    // still lands in the earlier day's file.
    const QString text = formatEntry(now, level, message, error, stackTrace);
    const QString path = filePathFor(now);
    // Queueing and storing the future happen under one lock. Otherwise two threads could store
    // their futures in the opposite order, and a waiter would miss the later entry.
    std::lock_guard lock(m_queueMutex);
    m_pendingWrites = enqueue([this, path, text, now] { appendToFile(path, text, now); });
}

QFuture<void> AppLogger::enqueue(std::function<void()> work)
{
    // A promise of our own, not QtConcurrent::run: waiting on the future of a task that is still
    // queued would take the task out of the queue and run it on the waiting thread, ahead of the
    // entries before it and beside the writer.
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();
    // The task shares ownership of the promise, which therefore lives until the work has run, long
    // after this method may have returned.
    m_writer.start([work = std::move(work), done] {
        work();
        done->finish();
    });
    return future;
}

void AppLogger::appendToFile(const QString& path, const QString& text, const QDateTime& time)
{
    if (!QDir().mkpath(m_directory))
        return;
    if (path != m_filePath)
        beginFile(path);
    if (m_fileFull)
        return;
    QByteArray bytes = text.toUtf8();
    // An entry that exactly fills the cap is still written: with a cap of 100 and 90 bytes used,
    // 10 more fit and 11 do not. The entry that does not fit is replaced by the notice.
    if (m_fileBytes + bytes.size() > m_limits.maxFileBytes) {
        // One last line, so that a reader knows entries are missing and why.
        m_fileFull = true;
        bytes = formatEntry(time, LogLevel::warning,
                            QStringLiteral("Kayıt dosyası boyut sınırına ulaştı; bugünün sonraki kayıtları "
                                           "yazılmayacak"))
                    .toUtf8();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    m_fileBytes += file.write(bytes);
    file.flush();
}

void AppLogger::beginFile(const QString& path)
{
    m_filePath = path;
    // After a restart on the same day the file already exists, and what it holds counts toward the
    // cap. A file not yet created has size 0.
    m_fileBytes = QFileInfo(path).size();
    m_fileFull = false;
    QFileInfoList files;
    try {
        files = listLogFiles();
    } catch (const std::exception&) {
        // The state of the new file is already set, so its entries are written even when the
        // folder cannot be trimmed.
        return;
    }
    // With the default limits, files go while the total is above 64 - 16 = 48 MiB, which leaves 16
    // MiB for the file that begins.
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files))
        total += file.size();
    // Newest first: the oldest are at the end.
    while (!files.isEmpty() && total > m_limits.maxFolderBytes - m_limits.maxFileBytes) {
        const QFileInfo oldest = files.takeLast();
        // The file about to be written is not deleted; trimming ends there even if the total is
        // still too high.
        if (oldest.absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            break;
        // A file that cannot be removed still counts in the total, so the loop moves on to the
        // next oldest.
        if (QFile::remove(oldest.absoluteFilePath()))
            total -= oldest.size();
    }
}

QCoro::Task<void> AppLogger::whenWritten()
{
    QFuture<void> last;
    {
        // The lock covers just the copy. Held across the co_await, it would block every thread
        // that logs until the writer caught up.
        std::lock_guard lock(m_queueMutex);
        last = m_pendingWrites;
    }
    co_await last;
}

void AppLogger::waitUntilWritten()
{
    QFuture<void> last;
    {
        std::lock_guard lock(m_queueMutex);
        last = m_pendingWrites;
    }
    last.waitForFinished();
}

QFuture<void> AppLogger::pruneOldLogs()
{
    // The day at the threshold goes too: on 8 May 2024 it is brevano-20240501.log, and the file of
    // 2 May is the oldest one kept.
    const QString threshold = filePathFor(m_clock().addDays(-retentionDays));
    std::lock_guard lock(m_queueMutex);
    // This future is not stored in m_pendingWrites, so whenWritten() does not wait for the pruning
    // unless an entry was logged after it.
    return enqueue([this, threshold] {
        QFileInfoList files;
        try {
            files = listLogFiles();
        } catch (const std::exception&) {
            return;
        }
        // Names hold the date as yyyyMMdd, so text order is date order.
        for (const QFileInfo& file : files) {
            if (file.absoluteFilePath() <= threshold)
                QFile::remove(file.absoluteFilePath());
        }
    });
}

QFileInfoList AppLogger::listLogFiles() const
{
    const QDir folder(m_directory);
    if (!folder.exists())
        return {};
    if (!folder.isReadable())
        throw std::runtime_error("Kayıt klasörü okunamıyor: " + m_directory.toStdString());
    QFileInfoList files;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(QStringLiteral("brevano-")) &&
            entry.fileName().endsWith(QStringLiteral(".log")))
            files.append(entry);
    }
    // The names differ in their date alone, so descending path order puts the newest day first.
    // beginFile() and readRecentLogLines() both rely on this.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.absoluteFilePath() > b.absoluteFilePath();
    });
    return files;
}

// Reads from the newest file back and stops once there are enough lines. With 120 lines in the
// newest file and 500 in the one before, it joins 620 and drops the first 320. The task uses this
// logger after resuming, so the logger must outlive it.
QCoro::Task<QStringList> AppLogger::readRecentLogLines()
{
    co_await whenWritten();
    QStringList lines;
    for (const QFileInfo& info : listLogFiles()) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Kayıt dosyası okunamıyor: " + info.absoluteFilePath().toStdString());
        QString text = QString::fromUtf8(file.readAll());
        // Without this the final line break would add an empty line for each file.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        QStringList fileLines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        // This file is older than those already read, so its lines go in front.
        fileLines.append(lines);
        lines = std::move(fileLines);
        if (lines.size() >= recentLineCount)
            break;
    }
    if (lines.size() > recentLineCount)
        lines = lines.mid(lines.size() - recentLineCount);
    co_return lines;
}
