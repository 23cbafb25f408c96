#pragma once

#include "shell/BackgroundService.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class AppUpdateNotifier;
class AppUpdater;
class ScheduledTimer;
class Scheduler;

// The update check of the signed-in shell: at once, then every 6 hours; a newer build goes to
// the notifier, a failure only to the log ("Güncelleme denetimi başarısız"). With no update
// server configured it never runs.
class UpdateCheckScheduler final : public QObject, public BackgroundService
{
    Q_OBJECT

public:
    static constexpr qint64 intervalMs = 21'600'000;

    UpdateCheckScheduler(std::function<AppUpdater&()> updater,
                         AppUpdateNotifier& notifier,
                         std::shared_ptr<Scheduler> scheduler,
                         QObject* parent = nullptr);
    ~UpdateCheckScheduler() override;

    void start() override;

signals:
    void checkFinished();

private:
    QCoro::Task<void> run();

    std::function<AppUpdater&()> m_updater;
    AppUpdateNotifier& m_notifier;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ScheduledTimer> m_timer;
};
