#pragma once

// Whether the signed-in member is asked for the opening cash: a member who manages the day, on a
// register (not a waiter device), while the branch's "pos.ask_opening_cash" is not "false" and no
// day is open.
#include "backoffice/StaffSession.h"
#include "core/enums/DeviceMode.h"

#include <QCoroTask>
#include <QLatin1String>

#include <optional>

class SettingsStore;
class WorkPeriodRepository;

inline const QLatin1String askOpeningCashSetting("pos.ask_opening_cash");

[[nodiscard]] QCoro::Task<bool> shouldAskOpeningCash(std::optional<StaffSession> session,
                                                     std::optional<DeviceMode> mode,
                                                     SettingsStore& settings,
                                                     WorkPeriodRepository& workPeriods);
