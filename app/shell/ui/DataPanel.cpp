/*
 * Lays out a card from top to bottom and keeps its scroll area's height in step with the body. The
 * constructor builds the fixed parts and hands the body to setBody, which also serves later
 * replacements. setBody, setBounded, setFillsPage and the event filter all end in fitBody, the one
 * place that turns the two flags and the body's natural height into height limits. Without a
 * scroll area those flags change no height here.
 */
#include "shell/ui/DataPanel.h"

#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

DataPanel::DataPanel(const std::optional<QString>& title,
                     const QList<QWidget*>& headerActions,
                     QWidget* body,
                     QWidget* paginationBar,
                     bool scroll,
                     QWidget* parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dataPanel"));
    setProperty("card", true);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    // The header actions are placed only in a title row; without a title the card starts with its
    // body.
    if (title) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(20, 14, 12, 14);
        row->setSpacing(8);
        auto* heading = new ElidedLabel(*title, this);
        heading->setObjectName(QStringLiteral("dataPanelTitle"));
        applyTextStyle(heading, TextStyle::titleMedium);
        // The title row keeps its own height however tall the card is made.
        heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(heading, 1);
        for (QWidget* action : headerActions) {
            action->setParent(this);
            row->addWidget(action);
        }
        m_layout->addLayout(row);
        m_layout->addWidget(makeDivider(this));
    }
    if (scroll) {
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, m_scroll));
        m_scroll->viewport()->setAutoFillBackground(false);
        m_layout->addWidget(m_scroll, 1);
    }
    // The layout slot for a body without a scroll area: 2 after a title row and its divider, 0
    // without a title. It is taken before the pagination bar is added, so a replaced body goes
    // back above the bar.
    m_bodyIndex = m_layout->count() - (m_scroll ? 1 : 0);
    setBody(body);
    if (paginationBar) {
        paginationBar->setParent(this);
        m_layout->addWidget(paginationBar);
    }
}

void DataPanel::setBody(QWidget* body)
{
    if (m_body) {
        m_body->removeEventFilter(this);
        // Deletion waits for the event loop, so a body can be replaced from a handler running
        // inside it.
        m_body->deleteLater();
    }
    m_body = body;
    if (!body)
        return;
    if (m_scroll) {
        // setWidget deletes the widget the area still holds, at once. Taking the old body out
        // first leaves it to the deleteLater above.
        m_scroll->takeWidget();
        m_scroll->setWidget(body);
        // Has to follow setWidget, which turns the automatic background fill on.
        body->setAutoFillBackground(false); // the card's surface shows through
    } else {
        body->setParent(this);
        m_layout->insertWidget(m_bodyIndex, body, 1);
    }
    body->installEventFilter(this);
    fitBody();
}

void DataPanel::setBounded(bool bounded)
{
    if (bounded == m_bounded)
        return;
    m_bounded = bounded;
    fitBody();
}

void DataPanel::setFillsPage(bool fills)
{
    if (fills == m_fillsPage)
        return;
    m_fillsPage = fills;
    fitBody();
}

void DataPanel::fitBody()
{
    if (!m_scroll || !m_body)
        return;
    if (m_bounded) {
        m_scroll->setMinimumHeight(0);
        m_scroll->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Unbounded: the card shrinks or grows to the body, and nothing scrolls inside it.
    const int natural = m_body->hasHeightForWidth() ? m_body->heightForWidth(m_scroll->viewport()->width())
                                                    : m_body->sizeHint().height();
    // For a natural height of 480 the minimum is 480, and the maximum is 480 as well unless the
    // card fills the page, when it has no limit. The clamp to 0 covers a size hint of -1 from a
    // body without a layout.
    m_scroll->setMinimumHeight(std::max(0, natural));
    // Made taller by the page, the card gives the extra to the body, never to its title row.
    m_scroll->setMaximumHeight(m_fillsPage ? QWIDGETSIZE_MAX : std::max(0, natural));
}

bool DataPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends LayoutRequest to the body when its contents need a new layout, so its natural
    // height may have changed. The event is only observed and still reaches the body.
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        fitBody();
    return QFrame::eventFilter(watched, event);
}
