/*
 * Places items left to right in rows, breaking to a new row when the next item would pass the
 * right edge. One routine, arrange(), computes the rows both for measuring (heightForWidth) and
 * for placing (setGeometry), so the height reported for a width is the height used at that width.
 * The items are owned by the layout until takeAt() hands one to its caller.
 */
#include "shell/ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting an item does not
    // delete the widget it wraps, which belongs to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// The rectangle's height can be 0 because arrange() reads only its position and width.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    // The largest item alone sets the minimum, since the rest can wrap below it.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width it would like, with the height of that row.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++visible;
    }
    width += std::max(0, visible - 1) * m_horizontalSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Row
    {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        Row& row = rows.last();
        const int needed =
            row.items.isEmpty() ? hint.width() : row.width + m_horizontalSpacing + hint.width();
        // With a width of 200, spacing 8 and items 90, 90 and 50 wide, the second needs 188 and
        // stays; the third needs 246 and wraps. An empty row accepts an item of whatever width, so
        // a too wide item doesn't leave a blank row before it.
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(Row{});
            // Appending may move the rows in memory, so `row` must not be used after it.
            rows.last().items.append(item);
            rows.last().width = hint.width();
            rows.last().height = hint.height();
            continue;
        }
        row.items.append(item);
        row.width = needed;
        row.height = std::max(row.height, hint.height());
    }
    int y = area.y();
    for (const Row& row : rows) {
        if (row.items.isEmpty())
            continue;
        int x = area.x();
        if (m_rowAlignment & Qt::AlignHCenter)
            x += std::max(0, (area.width() - row.width) / 2);
        else if (m_rowAlignment & Qt::AlignRight)
            x += std::max(0, area.width() - row.width);
        for (QLayoutItem* item : row.items) {
            const QSize hint = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, m_itemsTop ? y : y + (row.height - hint.height()) / 2),
                                        QSize(std::min(hint.width(), area.width()), hint.height())));
            x += hint.width() + m_horizontalSpacing;
        }
        y += row.height + m_verticalSpacing;
    }
    const QMargins margins = contentsMargins();
    // Each row added a spacing below itself, so the last one is taken off: rows of 30 and 20 with
    // spacing 8 advance y by 66 and give 58. Without rows the difference is negative and becomes
    // 0.
    return std::max(0, y - m_verticalSpacing - area.y()) + margins.top() + margins.bottom();
}
