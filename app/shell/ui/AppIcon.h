#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The application's line icons (24 x 24 drawings, tinted when drawn).
enum class AppIcon
{
    add,
    apps,
    backspace,
    bolt,
    check,
    chevronLeft,
    chevronRight,
    close,
    dessert,
    deleteBin,
    drink,
    error,
    fastfood,
    filter,
    filterOutline,
    globe,
    hourglass,
    inbox,
    lock,
    logout,
    people,
    person,
    pizza,
    reports,
    search,
    settings,
    shield,
    tables,
    wallet,
};

// The icon at `size` logical pixels in `colour`, sharp on high-density screens.
[[nodiscard]] QPixmap iconPixmap(AppIcon icon, const QColor& colour, int size, qreal devicePixelRatio = 1.0);
[[nodiscard]] QIcon appIcon(AppIcon icon, const QColor& colour, int size = 24);
// A resource SVG (a brand mark) drawn to fit `size`.
[[nodiscard]] QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio = 1.0);
