#pragma once

// Equal tiles in as many columns as fit, each at most `maxTileWidth` wide, `spacing` apart in
// both directions; the tiles stretch to fill the row. Heights follow the width (heightForWidth),
// so the grid sits in a vertical scroll area.
#include <QWidget>

class TileGrid final : public QWidget
{
    Q_OBJECT

public:
    TileGrid(int maxTileWidth, int tileHeight, int spacing, QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    [[nodiscard]] const QList<QWidget*>& tiles() const { return m_tiles; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int columnsFor(int width) const;
    void place();

    int m_maxTileWidth;
    int m_tileHeight;
    int m_spacing;
    QList<QWidget*> m_tiles;
};
