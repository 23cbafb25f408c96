/*
 * Lays products out in rows and keeps real tiles only for a range of product indexes around the
 * view. A change of count, view or size goes through place(), which retires tiles outside that
 * range, binds and positions those inside, and flags distant ones it did not make. The grid's own
 * paint draws the cards and, when that flag is set, queues makeFarTiles(), which places again with
 * the distant tiles included. A tile is either in m_shown under its product index or hidden in
 * m_spare for reuse.
 */
#include "pos/ui/ProductGrid.h"

#include "shell/ui/ProductTile.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

ProductGrid::ProductGrid(Bind bind, QWidget* parent)
    : QWidget(parent)
    , m_bind(std::move(bind))
{
    // The grid paints every pixel of its own: its tiles' cards (with the background around them)
    // and the background between them, so what is behind it is not filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProductGrid::setCount(int count)
{
    m_count = count;
    place(true);
}

void ProductGrid::setView(int top, int bottom)
{
    if (top == m_viewTop && bottom == m_viewBottom)
        return;
    m_viewTop = top;
    m_viewBottom = bottom;
    place(false);
}

int ProductGrid::heightForWidth(int width) const
{
    // Rounds up to whole rows: 11 products in 5 columns take (11 + 4) / 5 = 3 rows, so 3 * 210 + 2
    // * 12 = 654 high.
    const int rows = (m_count + columns(width) - 1) / columns(width);
    return rows == 0 ? 0 : rows * tileHeight + (rows - 1) * gap;
}

QBrush ProductGrid::background() const
{
    // What Qt fills behind the grid: the nearest ancestor that fills its background, or the window.
    const QWidget* filled = this;
    // A widget without a parent is a window, so the walk ends before parentWidget() could give
    // null.
    while (!filled->isWindow() && !filled->autoFillBackground())
        filled = filled->parentWidget();
    return filled->palette().brush(filled->backgroundRole());
}

void ProductGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QBrush behind = background();
    const QRect area = event->rect().adjusted(-gap, -gap, gap, gap);
    // Each card's picture covers its tile and half the gap around it: the background is filled
    // only where no card is.
    QRegion bare = event->region();
    for (ProductTile* tile : std::as_const(m_shown)) {
        if (area.intersects(tile->geometry()))
            bare -= tile->geometry().adjusted(-gap / 2, -gap / 2, gap / 2, gap / 2);
    }
    for (const QRect& part : bare)
        painter.fillRect(part, behind);
    for (ProductTile* tile : std::as_const(m_shown)) {
        if (area.intersects(tile->geometry()))
            tile->paintCard(painter, behind, gap / 2);
    }
    if (m_farMissing && !m_farAsked) {
        // Further paints before the timer fires must not queue a second call; makeFarTiles()
        // clears the flag.
        m_farAsked = true;
        QTimer::singleShot(0, this, &ProductGrid::makeFarTiles);
    }
}

void ProductGrid::makeFarTiles()
{
    m_farAsked = false;
    // Another placing since the paint may have left nothing missing.
    if (m_farMissing)
        place(false, true);
}

void ProductGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(false);
}

int ProductGrid::columns(int width)
{
    // Rounds (width + gap) / (maxTileWidth + gap) up, so tiles shrink rather than pass 200: a
    // width of 1048 gives 5 columns of 200, 1049 gives 6 of 164.
    return std::max(1, (width + gap + maxTileWidth + gap - 1) / (maxTileWidth + gap));
}

ProductTile* ProductGrid::takeTile()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto* tile = new ProductTile({}, this, ProductTile::Shadow::byParent);
    tile->setTextCache(&m_texts);
    return tile;
}

std::pair<int, int> ProductGrid::productsBetween(int top, int bottom, int columnCount) const
{
    // Works in whole rows of 222: from 500 to 1000 in 5 columns are rows 2 to 4, so {10, 25}, both
    // cut to m_count. A top above the grid counts as row 0.
    const int first = std::min(m_count, std::max(0, top / (tileHeight + gap)) * columnCount);
    const int last = std::min(m_count, (std::max(0, bottom) / (tileHeight + gap) + 1) * columnCount);
    return {first, std::max(first, last)};
}

void ProductGrid::place(bool rebind, bool makeFar)
{
    const int count = columns(width());
    const int tileWidth = std::max(0, std::min(maxTileWidth, (width() - (count - 1) * gap) / count));
    const int viewHeight = m_viewBottom - m_viewTop;
    const auto [nearFirst, nearLast] =
        productsBetween(m_viewTop - viewHeight / 4, m_viewBottom + viewHeight / 4, count);
    // With the initial view of 0 to 1080 and 5 columns, the near range ends at 1350 (7 rows, 35
    // products) and this one at 2160 (10 rows, 50 products).
    const auto [first, last] =
        productsBetween(m_viewTop - viewHeight, std::max(2160, m_viewBottom + viewHeight), count);

    // Tiles of products now outside the range wait hidden for reuse.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it.key() >= first && it.key() < last) {
            ++it;
            continue;
        }
        ProductTile* tile = it.value();
        update(tile->geometry().adjusted(-gap, -gap, gap, gap)); // its shadow goes too
        tile->hide();
        tile->setObjectName(QString());
        tile->setOptions({});
        m_spare.append(tile);
        it = m_shown.erase(it);
    }
    m_farMissing = false;
    bool repaints = false;
    for (int index = first; index < last; ++index) {
        const bool near = index >= nearFirst && index < nearLast;
        if (!near && !makeFar && !m_shown.contains(index)) {
            m_farMissing = true;
            continue;
        }
        // A reference into the hash: a missing index is inserted as null, and assigning the tile
        // below stores it. A reused tile therefore counts as made and is bound again.
        ProductTile*& tile = m_shown[index];
        const bool made = tile == nullptr;
        if (made)
            tile = takeTile();
        if (made || rebind)
            m_bind(*tile, index);
        const QRect place((index % count) * (tileWidth + gap), (index / count) * (tileHeight + gap),
                          tileWidth, tileHeight);
        if (made || tile->geometry() != place) {
            repaints = true;
            // Both places are drawn again, the one the tile leaves and the one it takes, because
            // the grid paints the cards itself.
            update(tile->geometry().adjusted(-gap, -gap, gap, gap));
            update(place.adjusted(-gap, -gap, gap, gap));
            tile->setGeometry(place);
        }
        if (made)
            tile->show();
    }
    if (m_farMissing && !repaints)
        update(); // the paint asks for the far tiles
    // Comes last: Qt enlarges a widget lower than its new minimum, which can run resizeEvent() and
    // so place() again, by then with the tiles settled.
    setMinimumHeight(heightForWidth(width()));
}
