/*
 * Places its tiles by hand in the order added, left to right and then down. heightForWidth() and
 * place() take their columns from the same function, so the height a parent grants fits the rows
 * placed at that width.
 */
#include "pos/ui/TileGrid.h"

#include <QResizeEvent>

#include <algorithm>

TileGrid::TileGrid(int maxTileWidth, int tileHeight, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_maxTileWidth(maxTileWidth)
    , m_tileHeight(tileHeight)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    tile->show();
    updateGeometry();
    // A resize event comes only when the size changes, so a new tile is placed at once.
    place();
}

int TileGrid::columnsFor(int width) const
{
    // The fewest columns that keep every tile within its widest.
    return std::max(1, (width + m_spacing + m_maxTileWidth - 1) / (m_maxTileWidth + m_spacing));
}

int TileGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Rounds up for a part-filled last row: 7 tiles in 3 columns take (7 + 2) / 3 = 3 rows, with
    // two spacings between them.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    return rows * m_tileHeight + (rows - 1) * m_spacing;
}

QSize TileGrid::sizeHint() const { return {m_maxTileWidth, heightForWidth(m_maxTileWidth)}; }

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::place()
{
    const int columns = columnsFor(width());
    const int tileWidth = std::max(1, (width() - (columns - 1) * m_spacing) / columns);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        m_tiles[i]->setGeometry(column * (tileWidth + m_spacing), row * (m_tileHeight + m_spacing), tileWidth,
                                m_tileHeight);
    }
}
