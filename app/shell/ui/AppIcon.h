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
    wifi,
    wifiOff,
    refresh,
    phone,
    pointOfSale,
    cloud,
    warning,
    linkOff,
    lan,
    waiter,
};

// The icon at `size` logical pixels in `colour`, sharp on high-density screens.
[[nodiscard]] QPixmap iconPixmap(AppIcon icon, const QColor& colour, int size, qreal devicePixelRatio = 1.0);
// The same for a line drawing of the icon folder named by its file ("category_soup"), for icon
// sets a feature keeps by its own keys.
[[nodiscard]] QPixmap namedIconPixmap(const QString& fileName,
                                      const QColor& colour,
                                      int size,
                                      qreal devicePixelRatio = 1.0);
[[nodiscard]] QIcon appIcon(AppIcon icon, const QColor& colour, int size = 24);
// A resource SVG (a brand mark) drawn to fit `size`.
[[nodiscard]] QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio = 1.0);
