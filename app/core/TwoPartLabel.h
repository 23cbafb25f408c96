#pragma once

#include <QString>

#include <optional>

// "secondary · primary", or the primary part alone when there is no secondary part.
[[nodiscard]] inline QString twoPartLabel(const std::optional<QString>& secondary, const QString& primary)
{
    if (!secondary)
        return primary;
    return *secondary + QStringLiteral(" · ") + primary;
}
