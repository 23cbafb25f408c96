/*
 * Lays a child widget over its host and places one panel inside it. The constructor takes the
 * panel over, watches host and panel through one event filter and shows itself at once; later host
 * resizes, and layout requests of a centred panel, lead back to layoutPanel(). Presses outside the
 * panel and the Escape key only emit signals, so dismissing is left to the owner, who calls
 * close().
 */
#include "shell/ui/ModalOverlay.h"

#include "shell/ui/Animations.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

QWidget* ModalOverlay::hostFor(const QWidget* context)
{
    // The walk starts at the context itself, so the nearest marked widget wins; a null context
    // gives null.
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (widget->property(hostProperty).toBool())
            return const_cast<QWidget*>(widget);
    }
    return context ? context->window() : nullptr;
}

ModalOverlay::ModalOverlay(QWidget* host, Placement placement, QWidget* panel, int panelWidth)
    : QWidget(host)
    , m_placement(placement)
    , m_panel(panel)
    , m_panelWidth(panelWidth)
{
    setObjectName(QStringLiteral("modalOverlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    panel->setParent(this);
    host->installEventFilter(this);
    panel->installEventFilter(this);
    setGeometry(host->rect());
    layoutPanel();
    show();
    raise();
    panel->show();
    panel->setFocus();

    if (placement == Placement::rightEdge && animationsEnabled(this)) {
        // Slides in from outside the right edge.
        auto* slide = new QPropertyAnimation(panel, "pos", this);
        // layoutPanel() has already put the panel in its final place, so the slide ends there and
        // only x differs at its start.
        const QPoint end = panel->pos();
        slide->setStartValue(QPoint(width(), end.y()));
        slide->setEndValue(end);
        slide->setDuration(250);
        slide->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void ModalOverlay::setPlacement(Placement placement)
{
    m_placement = placement;
    layoutPanel();
}

void ModalOverlay::close()
{
    if (m_closing)
        return;
    // Set before closed() is emitted, so a slot that calls close() again returns at once.
    m_closing = true;
    if (QWidget* host = parentWidget())
        host->removeEventFilter(this);
    hide();
    emit closed();
    deleteLater();
}

void ModalOverlay::layoutPanel()
{
    if (!m_panel)
        return;
    const QSize area = size();
    if (m_placement == Placement::rightEdge) {
        // On a host under 600 wide the panel takes the full width whatever m_panelWidth says. At
        // 1200 with a panel width of 420 it starts at x 780.
        const int width = area.width() < 600 ? area.width() : std::min(m_panelWidth, area.width());
        m_panel->setGeometry(area.width() - width, 0, width, area.height());
        return;
    }
    if (m_placement == Placement::fullScreen) {
        m_panel->setGeometry(rect());
        return;
    }
    if (m_placement == Placement::bottomSheet) {
        const int height = area.height() * 9 / 10;
        m_panel->setGeometry(0, area.height() - height, area.width(), height);
        return;
    }
    // Keeps 16 px free on each side: a host 400 wide with a panel width of 560 gives 368 at x 16.
    const int width = std::min(m_panelWidth, area.width() - 32);
    const int wanted =
        m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
    const int height = std::clamp(wanted, 0, std::max(0, area.height() - 32));
    const QRect target((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    if (target == m_panel->geometry())
        return;
    if (!m_panel->isVisible() || !animationsEnabled(this)) {
        m_panel->setGeometry(target);
        return;
    }
    // A change of the content's size eases to the new size.
    auto* resize = new QPropertyAnimation(m_panel, "geometry", this);
    // With no start value set, the animation begins at the panel's geometry of that moment.
    resize->setEndValue(target);
    resize->setDuration(100);
    resize->setEasingCurve(QEasingCurve(QEasingCurve::OutQuad));
    resize->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255)));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        emit backdropPressed();
    // Accepted for a press on the panel's area too, so that it does not travel on to the host
    // beneath.
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutPanel();
    }
    // Only the centred placement depends on the content's size; the others follow from the
    // overlay's size and the panel width.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && m_placement == Placement::centered)
        layoutPanel();
    return QWidget::eventFilter(watched, event);
}
