#pragma once

// The logging operations of every subsystem. They reach the one AppLogger of the process
// (created at start-up); before it exists, entries go to the developer's console only.
// Log messages are Turkish; logging never fails the caller.
#include "core/logging/AppLogger.h"
#include "core/logging/LogLevel.h"

#include <QString>

#include <memory>
#include <optional>

void log(LogLevel level,
         const QString& message,
         const std::optional<QString>& error = std::nullopt,
         const std::optional<QString>& stackTrace = std::nullopt);
void logInfo(const QString& message);
void logWarning(const QString& message, const std::optional<QString>& error = std::nullopt);
void logError(const QString& message,
              const std::optional<QString>& error = std::nullopt,
              const std::optional<QString>& stackTrace = std::nullopt);

// Builds the logger over "logs" in `appDataFolder`, makes it the process's logger and starts
// deleting old files without waiting for that.
std::shared_ptr<AppLogger> createAppLogger(const QString& appDataFolder);
// The process's logger, or null before start-up made one.
[[nodiscard]] std::shared_ptr<AppLogger> appLogger();
// Replaces the process's logger (null empties the slot); start-up and tests only.
void setAppLogger(std::shared_ptr<AppLogger> logger);
