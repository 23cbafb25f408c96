/*
 * Renders SVG resources into pixmaps and tints line icons in one colour. An enum value goes
 * through fileOf to namedIconPixmap, which has svgPixmap draw the file and then recolours the
 * result. Function statics hold two caches, parsed drawings by resource path and finished tinted
 * pixmaps. Neither has a lock, so calls belong on the GUI thread, where QPixmap has to be used
 * anyway.
 */
#include "shell/ui/AppIcon.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <unordered_map>

namespace {

// Gives the bare name that namedIconPixmap puts into its resource path: chevronLeft ends up as
// ":/icons/chevron_left.svg".
const char* fileOf(AppIcon icon)
{
    switch (icon) {
    case AppIcon::add:
        return "add";
    case AppIcon::apps:
        return "apps";
    case AppIcon::backspace:
        return "backspace";
    case AppIcon::bolt:
        return "bolt";
    case AppIcon::check:
        return "check";
    case AppIcon::chevronLeft:
        return "chevron_left";
    case AppIcon::chevronRight:
        return "chevron_right";
    case AppIcon::close:
        return "close";
    case AppIcon::dessert:
        return "dessert";
    case AppIcon::deleteBin:
        return "delete";
    case AppIcon::drink:
        return "drink";
    case AppIcon::error:
        return "error";
    case AppIcon::fastfood:
        return "fastfood";
    case AppIcon::filter:
        return "filter";
    case AppIcon::filterOutline:
        return "filter_outline";
    case AppIcon::globe:
        return "globe";
    case AppIcon::hourglass:
        return "hourglass";
    case AppIcon::inbox:
        return "inbox";
    case AppIcon::lock:
        return "lock";
    case AppIcon::logout:
        return "logout";
    case AppIcon::people:
        return "people";
    case AppIcon::person:
        return "person";
    case AppIcon::pizza:
        return "pizza";
    case AppIcon::reports:
        return "reports";
    case AppIcon::search:
        return "search";
    case AppIcon::settings:
        return "settings";
    case AppIcon::shield:
        return "shield";
    case AppIcon::tables:
        return "tables";
    case AppIcon::wallet:
        return "wallet";
    case AppIcon::wifi:
        return "wifi";
    case AppIcon::wifiOff:
        return "wifi_off";
    case AppIcon::refresh:
        return "refresh";
    case AppIcon::phone:
        return "phone";
    case AppIcon::pointOfSale:
        return "point_of_sale";
    case AppIcon::cloud:
        return "cloud";
    case AppIcon::warning:
        return "warning";
    case AppIcon::linkOff:
        return "link_off";
    case AppIcon::lan:
        return "lan";
    case AppIcon::waiter:
        return "waiter";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers that check
    // enum switches can warn about a missing case.
    return "error";
}

// The parsed drawings are kept: every list row and button draws from them.
QSvgRenderer& rendererFor(const QString& resource)
{
    static QHash<QString, QSvgRenderer*> renderers;
    // A new path inserts a null pointer here, and the reference lets the renderer be stored
    // without a second lookup.
    QSvgRenderer*& renderer = renderers[resource];
    if (!renderer)
        renderer = new QSvgRenderer(resource); // kept for the life of the process
    return *renderer;
}

} // namespace

QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio)
{
    // A 24 x 24 size at ratio 2 gets 48 x 48 pixels; the painter still works in coordinates from 0
    // to 24.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, and the tinting needs zero alpha around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    rendererFor(resource).render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap iconPixmap(AppIcon icon, const QColor& colour, int size, qreal devicePixelRatio)
{
    return namedIconPixmap(QLatin1String(fileOf(icon)), colour, size, devicePixelRatio);
}

QPixmap namedIconPixmap(const QString& fileName, const QColor& colour, int size, qreal devicePixelRatio)
{
    // Every row of a long list draws the same few icons: each tinted size is drawn once, and found
    // again without formatting a key (a grid looks its icons up on every repaint).
    struct TintedIcon
    {
        QString fileName;
        QRgb colour;
        int size;
        // Part of the key because 24 at ratio 2 and 48 at ratio 1 have equal pixel counts but
        // differ as pixmaps.
        qreal ratio;
        bool operator==(const TintedIcon&) const = default;
    };
    struct TintedIconHash
    {
        size_t operator()(const TintedIcon& icon) const
        {
            return qHashMulti(0, icon.fileName, icon.colour, icon.size, icon.ratio);
        }
    };
    // A miss at 1024 entries empties the whole map. Pixmaps already handed out survive, since
    // QPixmap shares its data by reference count.
    static std::unordered_map<TintedIcon, QPixmap, TintedIconHash> drawn;
    TintedIcon key{fileName, colour.rgba(), size, devicePixelRatio};
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    // Far more than the screens show at once: colours of categories, sizes, themes.
    if (drawn.size() >= 1024)
        drawn.clear();
    QPixmap pixmap =
        svgPixmap(QStringLiteral(":/icons/%1.svg").arg(fileName), QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha already drawn and replaces the colour, so a half-covered edge pixel
    // becomes the tint at half strength.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), colour);
    // Copying a pixmap that is still being painted on makes a deep copy; ending first lets the
    // cache and the caller share one.
    painter.end();
    drawn.emplace(std::move(key), pixmap);
    return pixmap;
}

QIcon appIcon(AppIcon icon, const QColor& colour, int size)
{
    QIcon result;
    result.addPixmap(iconPixmap(icon, colour, size, 1.0));
    result.addPixmap(iconPixmap(icon, colour, size, 2.0));
    return result;
}
