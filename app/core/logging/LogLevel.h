#pragma once

#include <QString>

// How serious a log entry is; the file shows the name in upper case.
enum class LogLevel
{
    info,
    warning,
    error,
};

[[nodiscard]] inline QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}
