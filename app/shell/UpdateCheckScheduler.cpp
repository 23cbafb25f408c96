/*
 * Runs one update check when the service starts and repeats it on a timer, handing any update
 * found to the notifier. The timer doubles as the mark that the service has started. Both the
 * first run and the repeats go through the same detached coroutine, which catches its own
 * exceptions, so a failed check leaves the timer in place for the next one.
 */
#include "shell/UpdateCheckScheduler.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "core/time/Scheduler.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/AppUpdater.h"

#include <QPointer>

UpdateCheckScheduler::UpdateCheckScheduler(std::function<AppUpdater&()> updater,
                                           AppUpdateNotifier& notifier,
                                           std::shared_ptr<Scheduler> scheduler,
                                           QObject* parent)
    : QObject(parent)
    , m_updater(std::move(updater))
    , m_notifier(notifier)
    , m_scheduler(std::move(scheduler))
{
}

UpdateCheckScheduler::~UpdateCheckScheduler() = default;

void UpdateCheckScheduler::start()
{
    if (m_timer)
        return;
    if (!m_updater().hasServer()) {
        // Nothing to ask: no lookup, no request, now or later.
        logInfo(QStringLiteral("Güncelleme sunucusu ayarlı değil; güncelleme denetlenmiyor"));
        return;
    }
    m_timer = m_scheduler->schedule(intervalMs, true, [this] { detachTask(run()); });
    detachTask(run());
}

QCoro::Task<void> UpdateCheckScheduler::run()
{
    // The object can be destroyed while the check is awaited, so everything after the co_await
    // goes through this pointer, which turns null then.
    QPointer<UpdateCheckScheduler> self(this);
    try {
        QCoro::Task<std::optional<AppUpdate>> checking = m_updater().checkForUpdate();
        const std::optional<AppUpdate> update = co_await std::move(checking);
        if (self && update)
            self->m_notifier.offer(*update);
    } catch (...) {
        logWarning(QStringLiteral("Güncelleme denetimi başarısız"),
                   describeException(std::current_exception()));
    }
    // Emitted after a failed check too, because the catch block falls through to here.
    if (self)
        emit self->checkFinished();
}
