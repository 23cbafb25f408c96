/*
 * Holds the light and dark colour sets as two shared constants and picks one by a property looked
 * up from a view. lerp() blends two sets colour by colour through mixColours(), giving a new set
 * and leaving both sources as they were.
 */
#include "shell/ui/AppColors.h"

#include "shell/ContextValue.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

namespace {

QColor hex(const char* text) { return QColor(QString::fromLatin1(text)); }

} // namespace

QColor mixColours(const QColor& from, const QColor& to, qreal progress)
{
    // Linear per channel: from 0.2 to 0.6 at progress 0.25 gives 0.2 + 0.4 * 0.25 = 0.3.
    const auto channel = [progress](float x, float y) { return x + (y - x) * static_cast<float>(progress); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

const AppColors& AppColors::light()
{
    // Filled by position, so the values must keep the order in which the fields are declared. The
    // four rows must follow TableStatus, because forStatus() uses the enum value as index.
    static const AppColors colors{
        {{
            {hex("#E2E8F0"), hex("#CBD5E1"), hex("#334155")},
            {hex("#DCFCE7"), hex("#86EFAC"), hex("#15803D")},
            {hex("#FEE2E2"), hex("#FCA5A5"), hex("#B91C1C")},
            {hex("#FEF9C3"), hex("#FDE047"), hex("#A16207")},
        }},
        hex("#16A34A"),
        hex("#F59E0B"),
        hex("#7367F0"),
        hex("#FF9F43"),
        hex("#64748B"),
        hex("#F1F5F9"),
    };
    return colors;
}

const AppColors& AppColors::dark()
{
    // Same order as in light(); a field added to the struct needs a value in both sets.
    static const AppColors colors{
        {{
            {hex("#243142"), hex("#334457"), hex("#CBD5E1")},
            {hex("#12301F"), hex("#1F5A36"), hex("#4ADE80")},
            {hex("#3B1717"), hex("#6E2525"), hex("#F87171")},
            {hex("#3A3110"), hex("#6B5A14"), hex("#FACC15")},
        }},
        hex("#22C55E"),
        hex("#FBBF24"),
        hex("#8F86F5"),
        hex("#FFB269"),
        hex("#94A3B8"),
        hex("#223040"),
    };
    return colors;
}

const AppColors& AppColors::of(const QObject* context)
{
    // A property that is not set gives an invalid variant, which converts to false and so selects
    // the light set.
    return contextValue(context, contextProperty).toBool() ? AppColors::dark() : AppColors::light();
}

AppColors AppColors::lerp(const AppColors* other, double t) const
{
    if (!other)
        return *this;
    // Starts as a copy, so a colour field without a line below would keep this set's value at any
    // progress instead of blending.
    AppColors result = *this;
    for (std::size_t i = 0; i < tableStatus.size(); ++i) {
        result.tableStatus[i].fill = mixColours(tableStatus[i].fill, other->tableStatus[i].fill, t);
        result.tableStatus[i].border = mixColours(tableStatus[i].border, other->tableStatus[i].border, t);
        // The text colour of a table state is blended along with its fill and border, so the three
        // move together.
        result.tableStatus[i].foreground =
            mixColours(tableStatus[i].foreground, other->tableStatus[i].foreground, t);
    }
    result.success = mixColours(success, other->success, t);
    result.warning = mixColours(warning, other->warning, t);
    result.accent = mixColours(accent, other->accent, t);
    result.badge = mixColours(badge, other->badge, t);
    result.muted = mixColours(muted, other->muted, t);
    result.subtleSurface = mixColours(subtleSurface, other->subtleSurface, t);
    return result;
}
