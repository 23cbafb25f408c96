#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QWidget>

class OrderLineTile;

// The order panel's column of line tiles, a 1 px divider painted between each two. It places
// the tiles itself, in one pass: in a box layout every tile shown one by one laid the whole column
// out again, and every divider was a widget to style and show. Only the tiles near the part in
// view are built (OrderLineTile::build); the others keep the height a built tile of their shape
// had, so the column is as tall as the built one would be.
class OrderLineList final : public QWidget
{
public:
    explicit OrderLineList(QWidget* parent);

    // The tiles top to bottom; tiles made for the list (its children) are taken in and shown.
    // Tiles left out are the caller's to delete.
    void setTiles(QList<OrderLineTile*> tiles);
    // The part of the column in view, in the column's coordinates.
    void setView(const QRect& view);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QList<OrderLineTile*> m_tiles;
    QHash<int, int> m_placeHeights; // a built tile's height by its look's shape
    QList<int> m_dividers;          // their places, to repaint those that moved
    QRect m_view;
    int m_height = 0;
};
