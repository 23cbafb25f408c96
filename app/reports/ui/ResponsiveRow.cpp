/*
 * Switches one set of children between a row and a column as a width crosses the breakpoint. The
 * width is the row's own until a reference is given, then the reference's. Each check compares the
 * outcome with m_row and calls arrange() only when it flips, so ordinary resizing does not rebuild
 * the layout.
 */
#include "reports/ui/ResponsiveRow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

ResponsiveRow::ResponsiveRow(const QList<QWidget*>& children,
                             const QList<int>& weights,
                             int breakpoint,
                             QWidget* parent)
    : ResponsiveRow(weights, breakpoint, parent)
{
    setChildren(children);
}

ResponsiveRow::ResponsiveRow(const QList<int>& weights, int breakpoint, QWidget* parent)
    : QWidget(parent)
    , m_weights(weights)
    , m_breakpoint(breakpoint)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
}

void ResponsiveRow::setChildren(const QList<QWidget*>& children)
{
    m_children = children;
    for (QWidget* child : m_children) {
        // Children already built inside the row skip setParent(), which would also hide them.
        if (child->parentWidget() != this)
            child->setParent(this);
    }
    arrange(m_row);
}

void ResponsiveRow::followWidthOf(QWidget* reference)
{
    m_reference = reference;
    reference->installEventFilter(this);
    // Checked at once, since a reference that already has its final width may send no resize
    // event.
    const bool row = reference->width() >= m_breakpoint;
    if (row != m_row)
        arrange(row);
}

void ResponsiveRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool row = (m_reference ? m_reference->width() : event->size().width()) >= m_breakpoint;
    if (row != m_row)
        arrange(row);
}

bool ResponsiveRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_reference && event->type() == QEvent::Resize) {
        const bool row = m_reference->width() >= m_breakpoint;
        if (row != m_row)
            arrange(row);
    }
    return QWidget::eventFilter(watched, event);
}

void ResponsiveRow::arrange(bool row)
{
    m_row = row;
    // Deleting a layout item leaves its widget alive, so the same children can be added again with
    // new stretch and alignment.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    m_layout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        // With weights {3, 2} and three children the last one gets 1. In a row 1232 wide, 1200
        // remain after two gaps, shared as 600, 400 and 200.
        const int weight = i < m_weights.size() ? m_weights[i] : 1;
        m_layout->addWidget(m_children[i], row ? weight : 0, row ? Qt::AlignTop : Qt::Alignment());
        if (row) {
            // Shares by weight alone, whatever each child would like.
            m_children[i]->setMinimumWidth(0);
            QSizePolicy policy = m_children[i]->sizePolicy();
            policy.setHorizontalStretch(weight);
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            m_children[i]->setSizePolicy(policy);
        } else {
            // Takes back the Ignored policy of an earlier row. A child's own horizontal policy is
            // not remembered, so it ends as Preferred here.
            QSizePolicy policy = m_children[i]->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Preferred);
            m_children[i]->setSizePolicy(policy);
        }
    }
}
