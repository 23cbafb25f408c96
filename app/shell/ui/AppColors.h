#pragma once

#include "core/enums/TableStatus.h"
#include "shell/ui/TableStatusColors.h"

#include <QColor>

#include <array>

class QObject;

// The colour `progress` (0 to 1) of the way from `from` to `to`, each channel and alpha alike.
[[nodiscard]] QColor mixColours(const QColor& from, const QColor& to, qreal progress);

// The colours of the theme beyond the palette: three for each table state and six single
// ones. `muted` is the colour of secondary texts, `badge` of counters, `accent` of the search
// icon, `subtleSurface` of keypad keys and quiet panels, `success` and `warning` of state icons
// and figures.
struct AppColors
{
    std::array<TableStatusColors, 4> tableStatus; // in TableStatus order
    QColor success;
    QColor warning;
    QColor accent;
    QColor badge;
    QColor muted;
    QColor subtleSurface;

    // The dynamic property by which the app view tells its subtree whether it is dark.
    static constexpr const char* contextProperty = "brevanoDarkTheme";

    [[nodiscard]] static const AppColors& light();
    [[nodiscard]] static const AppColors& dark();
    // The colours of the theme of the view that holds `context` (light outside any app view).
    [[nodiscard]] static const AppColors& of(const QObject* context);

    [[nodiscard]] const TableStatusColors& forStatus(TableStatus status) const
    {
        return tableStatus[static_cast<std::size_t>(status)];
    }

    // Every colour moved linearly by `t` (0 to 1) toward `other`'s; without another
    // instance, this one.
    [[nodiscard]] AppColors lerp(const AppColors* other, double t) const;

    friend bool operator==(const AppColors&, const AppColors&) = default;
};

// appColorsOf(widget): the AppColors of the theme the widget is shown in.
[[nodiscard]] inline const AppColors& appColorsOf(const QObject* context) { return AppColors::of(context); }
