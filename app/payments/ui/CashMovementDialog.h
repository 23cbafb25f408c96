#pragma once

#include "payments/ui/DayServices.h"

#include <QCoroTask>
#include <QString>

class QWidget;

// Cash put into ("IN") or taken out of ("OUT") the drawer: approved for the drawer permission as
// "cash.IN" / "cash.OUT", then a side panel with the amount (required, above 0) and a free
// reason, booked as the signed-in member. True when a movement was booked.
// Keys: "cashMovementDialog", "cash-amount", "cash-reason".
QCoro::Task<bool> cashMovementDialog(QWidget* context, DayServices services, QString type);
