#pragma once

#include "payments/WorkPeriodResults.h"
#include "payments/ui/DayServices.h"

#include <QCoroTask>

class QWidget;

// Closes the day: approved for managing the day ("work_period.close"), then a side panel with the
// day's figures as they were when it opened, the counted cash (may stay empty) and the difference
// to the expected cash. A refusal (open tickets, a device that is not the main register) stays
// under the counted cash. After the close: the notice with the Z number, a backup without
// waiting for it (a failure is shown, the close stands) and the Z report sent to the bill
// printer. True when the day was closed.
// Keys: "closeDayDialog", "close-open-tickets", "counted-cash" (its error "counted-cash-error"),
// "close-difference" (its value "close-difference-value"), the notices "day-closed" and
// "backup-failed".
QCoro::Task<bool> closeDayDialog(QWidget* context, DayServices services, DayData day);

// "3 open tickets; close them before ending the day." in the screen's language.
[[nodiscard]] QString openTicketsWarning(const QWidget* context, int count);
