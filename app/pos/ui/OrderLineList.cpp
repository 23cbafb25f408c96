#include "pos/ui/OrderLineList.h"

#include "pos/ui/OrderLineTile.h"
#include "shell/ui/AppTheme.h"

#include <QPaintEvent>
#include <QPainter>

OrderLineList::OrderLineList(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_StaticContents);
}

void OrderLineList::setTiles(QList<OrderLineTile*> tiles)
{
    if (tiles == m_tiles)
        return;
    m_tiles = std::move(tiles);
    place();
}

void OrderLineList::setView(const QRect& view)
{
    if (view == m_view)
        return;
    m_view = view;
    place();
}

QSize OrderLineList::sizeHint() const { return {0, m_height}; }

void OrderLineList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Builds the tiles in view and a quarter of a view above and below it (a scroll builds the few
// that come near), and one tile of each shape no built tile has shown yet; then sets every
// tile's place and shows the new ones.
void OrderLineList::place()
{
    const int width = this->width();
    for (const OrderLineTile* tile : std::as_const(m_tiles)) {
        if (tile->isBuilt())
            m_placeHeights.insert(tile->look().shape(), tile->heightAt(width));
    }
    const int margin = m_view.height() / 4;
    const int top = m_view.top() - margin;
    const int bottom = m_view.bottom() + margin;
    int y = 0;
    QList<int> dividers;
    for (OrderLineTile* tile : std::as_const(m_tiles)) {
        if (y > 0)
            dividers.append(y - 1);
        if (!tile->isBuilt()) {
            const int shape = tile->look().shape();
            const auto known = m_placeHeights.constFind(shape);
            if (known == m_placeHeights.cend() || (y <= bottom && y + *known >= top)) {
                tile->build();
                m_placeHeights.insert(shape, tile->heightAt(width));
            } else {
                tile->setPlaceHeight(*known);
            }
        }
        const int height = tile->heightAt(width);
        tile->setGeometry(0, y, width, height);
        // A tile not built yet stays hidden: it only keeps its place, and is not styled or shown.
        if (tile->isBuilt() && tile->isHidden() && !tile->testAttribute(Qt::WA_WState_ExplicitShowHide))
            tile->show();
        y += height + 1; // the divider under it
    }
    const int total = m_tiles.isEmpty() ? 0 : y - 1;
    if (total != m_height) {
        m_height = total;
        updateGeometry();
    }
    if (dividers != m_dividers) {
        QRegion moved;
        for (const QList<int>* places : {&m_dividers, &dividers}) {
            for (const int place : *places) {
                if (!m_dividers.contains(place) || !dividers.contains(place))
                    moved += QRect(0, place, width, 1);
            }
        }
        m_dividers = std::move(dividers);
        update(moved);
    }
}

void OrderLineList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor colour = AppTheme::of(this).outlineVariant();
    for (const int place : std::as_const(m_dividers)) {
        const QRect line(0, place, width(), 1);
        if (event->rect().intersects(line))
            painter.fillRect(line, colour);
    }
}
