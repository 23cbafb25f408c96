#pragma once

#include "payments/ui/DayServices.h"

#include <QCoroTask>

class QWidget;

// Opens the day: approved for managing the day ("work_period.open"), then a side panel with the
// opening cash (may stay empty), opened as the signed-in member. When another device opened the
// day meanwhile, the panel says so and offers to book the typed float as cash in (approved as
// "cash.IN") rather than let it go unrecorded. True when a day was opened or found open.
// Keys: "openDayDialog", "opening-cash", the notices "day-opened" and "day-already-open", the
// question "day-open-elsewhere" with "day-open-elsewhere-no" and "day-open-elsewhere-yes".
QCoro::Task<bool> openDayDialog(QWidget* context, DayServices services);

// The question after a sign-in: asks whether to enter the opening cash when the member manages
// the day on a register, the branch asks for it and no day is open, and opens the day on yes.
// The shell runs it once per sign-in.
// Keys: "opening-cash-ask", "opening-cash-later", "opening-cash-yes".
QCoro::Task<void> promptOpeningCash(QWidget* context, DayServices services);
