/*
 * Keeps the rows in a vertical layout that ends in a stretch and paints the dividers into the gaps
 * the layout leaves free.
 */
#include "shell/ui/RowStack.h"

#include "shell/ui/AppTheme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

RowStack::RowStack(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    // One pixel between rows and one after the last, for the dividers.
    m_layout->setContentsMargins(0, 0, 0, 1);
    m_layout->setSpacing(1);
    // This stretch stays the last item, which is why rowCount subtracts one.
    m_layout->addStretch();
}

int RowStack::rowCount() const { return m_layout->count() - 1; }

void RowStack::insertRow(int index, QWidget* row) { m_layout->insertWidget(index, row); }

QWidget* RowStack::takeLastRow()
{
    if (rowCount() == 0)
        return nullptr;
    QLayoutItem* item = m_layout->takeAt(rowCount() - 1);
    QWidget* row = item->widget();
    // Deletes only the layout's item; the row lives on as a child of this widget until it is
    // reparented or deleted.
    delete item;
    row->hide();
    return row;
}

void RowStack::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor colour = AppTheme::of(this).outlineVariant();
    for (int i = 0; i < rowCount(); ++i) {
        const QWidget* row = m_layout->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        // A row at y 0 and 48 high has bottom() 47, so its divider fills y 48 and the next row
        // starts at 49.
        const QRect line(0, row->geometry().bottom() + 1, width(), 1);
        if (event->rect().intersects(line))
            painter.fillRect(line, colour);
    }
}
