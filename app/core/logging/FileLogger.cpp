/*
 * Holds the process's one logger in a slot behind a mutex and forwards the free logging functions
 * to it. The shorthands all go through log(), which takes its own reference to the logger and
 * falls back to stderr while the slot is empty.
 */
#include "core/logging/FileLogger.h"

#include <QDir>

#include <cstdio>
#include <mutex>

namespace {

std::mutex s_slotMutex;
std::shared_ptr<AppLogger> s_logger;

} // namespace

// Returns an owning copy, so a logger replaced on another thread stays alive until this caller is
// done with it.
std::shared_ptr<AppLogger> appLogger()
{
    std::lock_guard lock(s_slotMutex);
    return s_logger;
}

void setAppLogger(std::shared_ptr<AppLogger> logger)
{
    std::shared_ptr<AppLogger> previous;
    {
        std::lock_guard lock(s_slotMutex);
        // Only the swap is locked. Destroying the old logger waits for its writer, which could
        // take a while.
        previous = std::exchange(s_logger, std::move(logger));
    }
    // The old logger finishes its queue outside the lock, so loggers on other threads go on.
    previous.reset();
}

std::shared_ptr<AppLogger> createAppLogger(const QString& appDataFolder)
{
    auto logger = std::make_shared<AppLogger>(QDir(appDataFolder).filePath(QStringLiteral("logs")));
    setAppLogger(logger);
    // Queued on the writer, so entries logged from now on are written after the pruning.
    logger->pruneOldLogs();
    return logger;
}

void log(LogLevel level,
         const QString& message,
         const std::optional<QString>& error,
         const std::optional<QString>& stackTrace)
{
    if (const std::shared_ptr<AppLogger> logger = appLogger()) {
        logger->log(level, message, error, stackTrace);
        return;
    }
    // Not through qDebug: the error hook would feed the line back into logging.
    QString line = QLatin1Char('[') + logLevelName(level).toLower() + QStringLiteral("] ") + message;
    if (error)
        line += QLatin1Char(' ') + *error;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void logInfo(const QString& message) { log(LogLevel::info, message); }

void logWarning(const QString& message, const std::optional<QString>& error)
{
    log(LogLevel::warning, message, error);
}

void logError(const QString& message,
              const std::optional<QString>& error,
              const std::optional<QString>& stackTrace)
{
    log(LogLevel::error, message, error, stackTrace);
}
