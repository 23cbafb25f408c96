/*
 * Decides by elimination: the two conditions known from the arguments come first, so the setting
 * and then the open day are read only when the earlier answers leave the question open.
 */
#include "payments/OpeningCashCheck.h"

#include "payments/WorkPeriodRepository.h"
#include "sync/SettingsStore.h"

QCoro::Task<bool> shouldAskOpeningCash(std::optional<StaffSession> session,
                                       std::optional<DeviceMode> mode,
                                       SettingsStore& settings,
                                       WorkPeriodRepository& workPeriods)
{
    if (!sessionHasPermission(session, Permission::workPeriodManage))
        co_return false;
    if (mode == DeviceMode::waiter)
        co_return false;
    QCoro::Task<std::optional<QString>> reading = settings.getSetting(QString(askOpeningCashSetting));
    const std::optional<QString> ask = co_await std::move(reading);
    // A setting that was never stored is none, which differs from "false", so the question is
    // still asked.
    if (ask == QStringLiteral("false"))
        co_return false;
    const std::optional<WorkPeriod> open = co_await workPeriods.currentWorkPeriod();
    co_return !open.has_value();
}
