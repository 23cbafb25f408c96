#pragma once

// One dining table's tile on the floor, as what it says and as a drawing, in the colours of its
// status: the name and the status icon, detail lines (the booking, the seats, or the guests and
// the time since the ticket opened), and a caption with a value at the bottom (the ticket's
// total, the booked time). A table that holds more than one open ticket says how many. The floor
// draws hundreds of them in one widget (`FloorGrid`), so a tile is data, not a widget.
// Key: "table-" + the table's name.
#include "core/money/MoneyFormatter.h"
#include "pos/FloorPlan.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/TableStatusColors.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

class QPainter;
class QWidget;

// What every tile of one floor shares: its language and money format, read once per build.
struct TileTexts
{
    AppLocalizations l10n;
    MoneyFormatter money;

    [[nodiscard]] static TileTexts of(const QWidget* context);
};

struct TableTileFace
{
    static constexpr int maxWidth = 230;
    static constexpr int tileHeight = 168;

    QString tableId;
    QString name;
    TableStatus status = TableStatus::empty;
    QStringList details;
    QString caption;
    QString captionShown; // in capitals by the rules of the UI language ("SİPARİŞ")
    QString value;
    // "2 open tickets", empty with one ticket or none.
    QString ticketsNotice;

    [[nodiscard]] QString key() const { return QStringLiteral("table-") + name; }

    [[nodiscard]] static TableTileFace of(const FloorTable& entry,
                                          bool showGuests,
                                          qint64 nowMs,
                                          const TileTexts& texts);

    friend bool operator==(const TableTileFace&, const TableTileFace&) = default;
};

// A tile caught in a change of status: the colours it leaves and the value it replaces, and how
// far the change has come (0 … 1, eased).
struct TileChange
{
    TableStatusColors fromColors;
    QString fromValue;
    qreal progress = 1;
};

// The fonts and metrics every tile is drawn with, made once per paint.
struct TilePainter
{
    QFont nameFont;
    QFont detailFont;
    QFont noticeFont;
    QFont captionFont;
    QFont valueFont;
    QFontMetrics nameMetrics;
    QFontMetrics detailMetrics;
    QFontMetrics noticeMetrics;
    QFontMetrics captionMetrics;
    QFontMetrics valueMetrics;
    qreal devicePixelRatio = 1;

    explicit TilePainter(qreal devicePixelRatio);

    // Draws the tile in `frame` with the colours of its status; a change in progress blends the
    // colours it leaves into them and cross-fades the value.
    void paint(QPainter& painter,
               const QRect& frame,
               const TableTileFace& face,
               const TableStatusColors& colors,
               const QColor& badge,
               const QColor& onBadge,
               bool focused,
               const TileChange* change) const;
};

// The colours `from` turn into `to` at `progress` (0 … 1).
[[nodiscard]] TableStatusColors blendColors(const TableStatusColors& from,
                                            const TableStatusColors& to,
                                            qreal progress);
