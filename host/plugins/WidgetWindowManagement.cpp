/*
 * Forwards window commands to one widget and filters that widget's events to hold back closing.
 * The widget is tracked by a guarded pointer, so after its destruction commands do nothing and
 * state queries answer false. A close event is swallowed while prevention is on, unless close()
 * has set the force flag first.
 */
#include "plugins/WidgetWindowManagement.h"

#include <QCloseEvent>
#include <QScreen>

WidgetWindowManagement::WidgetWindowManagement(QWidget* window)
    : m_window(window)
{
    window->installEventFilter(this);
}

bool WidgetWindowManagement::isFullScreen() const { return m_window && m_window->isFullScreen(); }

bool WidgetWindowManagement::isMaximized() const { return m_window && m_window->isMaximized(); }

bool WidgetWindowManagement::isMinimized() const { return m_window && m_window->isMinimized(); }

void WidgetWindowManagement::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    // Both calls also show a hidden window, and showNormal() drops a maximised state too.
    fullScreen ? m_window->showFullScreen() : m_window->showNormal();
}

void WidgetWindowManagement::restore()
{
    if (m_window)
        m_window->setWindowState(Qt::WindowNoState);
}

void WidgetWindowManagement::setSize(QSize size)
{
    if (m_window)
        m_window->resize(size);
}

void WidgetWindowManagement::setMinimumSize(QSize size)
{
    if (m_window)
        m_window->setMinimumSize(size);
}

void WidgetWindowManagement::center()
{
    if (!m_window)
        return;
    const QScreen* screen = m_window->screen();
    if (!screen)
        return;
    // The frame includes the title bar and borders, and move() positions that frame, so the whole
    // window is centred in the area left by panels.
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    m_window->move(frame.topLeft());
}

void WidgetWindowManagement::setTitle(const QString& title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

void WidgetWindowManagement::setSkipTaskbar(bool skip)
{
    if (!m_window)
        return;
    // Read before the flag changes, because afterwards the window is hidden and would report
    // false.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::Tool, skip);
    if (visible)
        m_window->show(); // changing window flags hides a shown window
}

void WidgetWindowManagement::setPreventClose(bool prevent) { m_preventClose = prevent; }

bool WidgetWindowManagement::isPreventClose() const { return m_preventClose; }

void WidgetWindowManagement::setCloseRequestHandler(std::function<void()> handler)
{
    m_closeRequested = std::move(handler);
}

void WidgetWindowManagement::show()
{
    if (m_window)
        m_window->show();
}

void WidgetWindowManagement::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

void WidgetWindowManagement::close()
{
    if (!m_window)
        return;
    // Must precede close(), which delivers the Close event to eventFilter() before it returns.
    m_forceClose = true;
    m_window->close();
}

bool WidgetWindowManagement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_forceClose) {
        event->ignore();
        // With no handler set, the request is simply dropped.
        if (m_closeRequested)
            m_closeRequested();
        // True stops the event here, so the widget's own close handling never sees it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
