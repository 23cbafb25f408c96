#pragma once

// The outcomes of the work-period operations and the open day's live bundle.
#include "data/tables/CashMovementsTable.h"
#include "data/tables/WorkPeriodsTable.h"
#include "payments/CashDrawer.h"
#include "reports/SalesSummary.h"

#include <QList>

#include <optional>
#include <variant>

struct OpenDayResult
{
    WorkPeriod period;
    bool opened = false; // false: a day was already open and is returned unchanged (no float added)
};

// Tickets are still open: nothing was written.
struct CloseDayBlocked
{
    int openTickets = 0;
};

struct CloseDayDone
{
    WorkPeriod period; // as read back after the close
};

using CloseDayResult = std::variant<CloseDayBlocked, CloseDayDone>;

// What the open day looks like now.
struct DayData
{
    std::optional<WorkPeriod> period; // the open day
    qint64 lastCloseAt = 0;           // 0 before the first close
    SalesSummary summary;             // since the last close
    CashDrawer drawer;                // without counted cash
    int openTicketCount = 0;
    QList<CashMovement> movements; // of the open day, by creation; late ones included
};
