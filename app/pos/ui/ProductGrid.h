#pragma once

// The order screen's product tiles in rows: as many columns as keep a tile at most 200 wide, 210
// high, 12 apart. The grid is as high as all its tiles, but tiles exist only for the rows near
// the view, and they are reused: a new filter or a scroll shows other products in the same tiles,
// so a menu of thousands opens, filters and switches category at the cost of the tiles in view.
// The tiles in view and a quarter of a view around it are made at once; those up to a view
// further (at least a tall screen's worth) are made after the grid has painted, so a scroll finds
// them ready and the screen shows its first products without waiting for them.
#include "shell/ui/ProductTile.h"

#include <QBrush>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class ProductGrid final : public QWidget
{
public:
    static constexpr int maxTileWidth = 200;
    static constexpr int tileHeight = 210;
    static constexpr int gap = 12;

    // Shows the product at `index` in `tile` (its options and key).
    using Bind = std::function<void(ProductTile& tile, int index)>;

    explicit ProductGrid(Bind bind, QWidget* parent = nullptr);

    // `count` products from now on; the tiles in view show them at once.
    void setCount(int count);
    // The part of the grid the view shows (`bottom` its last row + 1); the tiles near it are made
    // or reused.
    void setView(int top, int bottom);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override { return QSize(maxTileWidth, heightForWidth(width())); }

protected:
    // The tiles' cards and shadows, all at once, under the tiles' icons and texts.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] static int columns(int width);
    // The brush the grid is painted on.
    [[nodiscard]] QBrush background() const;
    // Has tiles (and only those) for the products near the view, each at its place; with
    // `rebind`, every kept tile shows its product again. Without `makeFar`, tiles missing beyond
    // the quarter view around the view are left for after the next paint.
    void place(bool rebind, bool makeFar = false);
    // First and last + 1 product index of the rows between `top` and `bottom`.
    [[nodiscard]] std::pair<int, int> productsBetween(int top, int bottom, int columnCount) const;
    [[nodiscard]] ProductTile* takeTile();
    // Makes the tiles the last placing left for after a paint.
    void makeFarTiles();

    Bind m_bind;
    // The tiles' texts by product: a product shown again (another category, back to all, a
    // search) is drawn without being shaped again.
    ProductTile::TextCache m_texts;
    int m_count = 0;
    QHash<int, ProductTile*> m_shown; // product index → its tile
    QList<ProductTile*> m_spare;      // hidden, ready for reuse
    // Until the view tells: a full-height screen.
    int m_viewTop = 0;
    int m_viewBottom = 1080;
    // Tiles beyond the near part are still to be made; a paint asks for them once.
    bool m_farMissing = false;
    bool m_farAsked = false;
};
