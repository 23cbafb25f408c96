#pragma once

#include <QString>

#include <optional>

// The text without surrounding white space; none for no text or a blank one.
[[nodiscard]] inline std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
