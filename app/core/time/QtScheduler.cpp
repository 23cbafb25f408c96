#include "core/time/QtScheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

class QtTimer final : public ScheduledTimer
{
public:
    QtTimer(qint64 delayMs, bool repeat, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        // QTimer counts in int milliseconds; no service waits anywhere near 24 days.
        const qint64 bounded = std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max());
        m_timer->setSingleShot(!repeat);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The callback may drop this handle: it runs as a copy held by the connection, not by
        // this object.
        QObject::connect(m_timer, &QTimer::timeout, m_timer,
                         [callback = std::move(callback)] { callback(); });
        m_timer->start(int(bounded));
    }

    ~QtTimer() override
    {
        // Deleted later, since the handle may be dropped from the timer's own timeout.
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

} // namespace

std::unique_ptr<ScheduledTimer> QtScheduler::schedule(qint64 delayMs,
                                                      bool repeat,
                                                      std::function<void()> callback)
{
    return std::make_unique<QtTimer>(delayMs, repeat, std::move(callback));
}

std::shared_ptr<Scheduler> QtScheduler::shared()
{
    static const std::shared_ptr<Scheduler> instance = std::make_shared<QtScheduler>();
    return instance;
}
