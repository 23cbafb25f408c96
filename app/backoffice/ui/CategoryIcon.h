#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

// The icon of a category's icon key: one fixed drawing per key of the editor's table
// (categoryIconKeys); any other key, and none, give the icon of "other".
[[nodiscard]] QString categoryIconFile(const std::optional<QString>& key);
[[nodiscard]] QPixmap categoryIconFor(const std::optional<QString>& key,
                                      const QColor& colour,
                                      int size,
                                      qreal devicePixelRatio = 1.0);
