/*
 * Puts a page header and a list of sections into a vertical scroll area and, on a wide page, sizes
 * the last section to fill the height left over. Resizing, showing and layout requests of the
 * earlier sections lead to arrange(), which works out all margins and heights afresh from the
 * current size.
 */
#include "shell/ui/PageLayout.h"

#include "shell/ui/DataPanel.h"
#include "shell/ui/PageHeader.h"

#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

PageLayout::PageLayout(Options options, QWidget* parent)
    : QWidget(parent)
    , m_header(new PageHeader(options.title, options.subtitle, options.headerActions))
    , m_sections(options.sections)
    , m_lastMinHeight(options.lastSectionMinHeight)
    , m_growLast(options.growLast)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget(m_scroll))
    , m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("pageLayout"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // The content goes into the scroll area while it is empty: with a style sheet, every move of a
    // widget to another parent restyles all the widgets inside it, so each part moves once.
    m_scroll->setWidget(m_content);
    m_header->setParent(m_content);
    m_layout->addWidget(m_header);
    for (QWidget* section : m_sections) {
        section->setParent(m_content);
        m_layout->addWidget(section);
        section->installEventFilter(this);
    }
    m_layout->addStretch();
    arrange();
}

void PageLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PageLayout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
}

bool PageLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The last section is left out because arrange() sets its height itself and would otherwise
    // answer its own change. The call waits for the event loop, so the section handles its layout
    // request first.
    if (event->type() == QEvent::LayoutRequest && !m_arranging && m_wide && !m_sections.isEmpty() &&
        watched != m_sections.last())
        QTimer::singleShot(0, this, &PageLayout::arrange);
    return QWidget::eventFilter(watched, event);
}

void PageLayout::arrange()
{
    // Stops a nested call, since changing heights and margins below can raise further events.
    if (m_arranging)
        return;
    m_arranging = true;
    m_wide = width() >= wideFrom;
    const int inset = m_wide ? 24 : 16;
    const int gap = m_wide ? 24 : 16;
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(gap);
    if (!m_sections.isEmpty()) {
        QWidget* last = m_sections.last();
        auto* panel = qobject_cast<DataPanel*>(last);
        const bool bounded = m_wide && height() > 0;
        if (bounded) {
            const int innerWidth = width() - 2 * inset;
            auto heightOf = [innerWidth](QWidget* widget) {
                // Wrapped content has a height only for a given width, so it is asked for the
                // width inside the margins.
                return widget->hasHeightForWidth() ? widget->heightForWidth(innerWidth)
                                                   : widget->sizeHint().height();
            };
            int above = inset + heightOf(m_header) + gap;
            for (int i = 0; i < m_sections.size() - 1; ++i)
                above += heightOf(m_sections[i]) + gap;
            // With a height of 800, a header of 60 and one earlier section of 100, above is 24 +
            // 60 + 24 + 100 + 24 = 232 and the fill is 800 - 232 - 24 = 544. When little or
            // nothing is left, m_lastMinHeight wins and the page scrolls.
            const int fill = std::max(m_lastMinHeight, height() - above - inset);
            if (m_growLast) {
                // Only the minimum is set, so longer content can make the section taller and the
                // page scrolls; the fixed height below keeps it at the fill.
                last->setMinimumHeight(fill);
                last->setMaximumHeight(QWIDGETSIZE_MAX);
            } else {
                last->setFixedHeight(fill);
            }
        } else {
            // Undoes the limits of an earlier wide arrangement; without this a narrowed page would
            // keep the old height.
            last->setMinimumHeight(0);
            last->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        if (panel) {
            panel->setBounded(bounded && !m_growLast);
            panel->setFillsPage(bounded && m_growLast);
        }
    }
    m_arranging = false;
}
