/*
 * Scrolls a wide child by moving it under the strip's edge, with the scroll bar's value as the
 * only record of the position. `fitContent()` does the whole layout and runs again on a layout
 * request, a resize or a show. The bar is made on the first overflow and then kept, hidden while
 * the child fits.
 */
#include "shell/ui/SideScroller.h"

#include "shell/ui/FlatScrollBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>

SideScroller::SideScroller(QWidget* parent)
    : QWidget(parent)
{
}

void SideScroller::setWidget(QWidget* content)
{
    // The previous child is deleted first, so `content` must not be the widget already held.
    delete m_content;
    m_content = content;
    if (!content)
        return;
    // Changing the parent hides a widget, hence the `show()` after the layout.
    content->setParent(this);
    fitContent();
    content->show();
}

bool SideScroller::overflows() const { return m_content && m_content->minimumSizeHint().width() > width(); }

int SideScroller::barHeight() const
{
    if (m_bar)
        return m_bar->sizeHint().height();
    // The height a flat bar would take, without making one.
    const FlatScrollBar probe(Qt::Horizontal);
    return probe.sizeHint().height();
}

bool SideScroller::event(QEvent* event)
{
    // A child whose size hint changed asks its parent, this strip, to lay it out again.
    if (event->type() == QEvent::LayoutRequest)
        fitContent();
    return QWidget::event(event);
}

void SideScroller::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

void SideScroller::showEvent(QShowEvent* event)
{
    // A hidden strip hears of no change in its child's size hint.
    QWidget::showEvent(event);
    fitContent();
}

void SideScroller::wheelEvent(QWheelEvent* event)
{
    // With nothing to scroll, the ignored event goes on to the parent.
    if (m_bar && m_bar->isVisible())
        QCoreApplication::sendEvent(m_bar, event);
    else
        event->ignore();
}

void SideScroller::fitContent()
{
    if (!m_content)
        return;
    const bool overflow = overflows();
    if (overflow && !m_bar) {
        m_bar = new FlatScrollBar(Qt::Horizontal, this);
        m_bar->setSingleStep(20);
        connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) { m_content->move(-value, 0); });
    }
    const int barSpace = overflow ? m_bar->sizeHint().height() : 0;
    const int shownWidth = width();
    const int contentWidth = std::max(shownWidth, m_content->minimumSizeHint().width());
    const int contentHeight = m_content->sizePolicy().verticalPolicy() == QSizePolicy::Fixed
                                  ? m_content->sizeHint().height()
                                  : std::max(0, height() - barSpace);
    if (m_bar) {
        // Set before the value is read below, because a shrinking range clamps it. A 420 px child
        // in a 300 px strip gives 0 to 120; a child that fits gives 0 to 0, which brings it back
        // to the left edge.
        m_bar->setRange(0, contentWidth - shownWidth);
        m_bar->setPageStep(shownWidth);
        m_bar->setGeometry(0, height() - barSpace, shownWidth, barSpace);
        m_bar->setVisible(overflow);
    }
    const int offset = m_bar ? m_bar->value() : 0;
    m_content->setGeometry(-offset, 0, contentWidth, contentHeight);
}
