#pragma once

// A view that draws its tappable parts itself (a grid of hundreds of tiles in one widget) names
// each part by key, the way other views name their child widgets by object name: the tests and
// the screenshot suite find a part and tap the middle of its region.
#include <QRect>
#include <QString>

#include <optional>

class KeyedRegions
{
public:
    virtual ~KeyedRegions() = default;
    // Where the part with this key is drawn, in the view's own coordinates; none when it has none.
    [[nodiscard]] virtual std::optional<QRect> keyedRegion(const QString& key) const = 0;
};
