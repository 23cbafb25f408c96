#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A colour text such as "#197FE6" as a colour; an absent or invalid text gives the default blue
// #197FE6.
[[nodiscard]] QColor parseHexColor(const std::optional<QString>& text);
// The colour at `opacity` (0 to 1) of its own.
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);
