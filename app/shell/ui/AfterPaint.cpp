/*
 * Delays an action with a helper object, a child of the widget, that waits for a paint event or a
 * timeout, whichever comes first. Both lead to fire(), which runs the action, stops watching the
 * widget and deletes the helper.
 */
#include "shell/ui/AfterPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class AfterPaint final : public QObject
{
public:
    AfterPaint(QWidget* widget, std::function<void()> action, int latestMs)
        : QObject(widget)
        , m_action(std::move(action))
    {
        widget->installEventFilter(this);
        QTimer::singleShot(latestMs, this, &AfterPaint::fire);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued: the painting and its flush to the screen end first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &AfterPaint::fire);
        return QObject::eventFilter(watched, event);
    }

private:
    void fire()
    {
        // Several paints and the timeout can each schedule a call; those after the first find the
        // action empty.
        if (!m_action)
            return;
        parent()->removeEventFilter(this);
        // Emptied before it runs, so an action that spins its own event loop cannot be started
        // again from there.
        std::exchange(m_action, {})();
        deleteLater();
    }

    std::function<void()> m_action;
};

} // namespace

void runAfterNextPaint(QWidget* widget, std::function<void()> action, int latestMs)
{
    new AfterPaint(widget, std::move(action), latestMs);
}
