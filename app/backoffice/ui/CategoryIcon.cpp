/*
 * Maps a category's icon key to the name of a drawing and renders it in the given colour and size.
 */
#include "backoffice/ui/CategoryIcon.h"

#include "backoffice/CategoryEditorState.h"
#include "shell/ui/AppIcon.h"

QString categoryIconFile(const std::optional<QString>& key)
{
    const QString known = key && categoryIconKeys().contains(*key) ? *key : QString(defaultCategoryIcon);
    // Four keys share the drawings of the order screen's icons.
    if (known == QLatin1String("pizza") || known == QLatin1String("dessert") ||
        known == QLatin1String("drink"))
        return known;
    if (known == QLatin1String("burger"))
        return QStringLiteral("fastfood");
    // The other known keys have a drawing of their own under this prefix: "other" gives
    // "category_other", while "burger" has already returned "fastfood".
    return QStringLiteral("category_") + known;
}

QPixmap categoryIconFor(const std::optional<QString>& key,
                        const QColor& colour,
                        int size,
                        qreal devicePixelRatio)
{
    return namedIconPixmap(categoryIconFile(key), colour, size, devicePixelRatio);
}
