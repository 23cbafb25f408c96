#pragma once

// The business day of the branch: opened with a float, cash moved in and out, closed with a
// numbered Z report whose figures are frozen on the period row. Every local write of
// `work_periods` and `cash_movements` goes through here, and it carries the report loaders (the
// sales summary of a range, the name lookup) that the reports and the close share.
//
// Only the main register closes and numbers days, so Z numbers stay unique in the branch
// whatever the other devices do; they may open days and record cash movements, which the main
// register's next close takes in.
#include "core/enums/DeviceMode.h"
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/TicketsTable.h"
#include "payments/WorkPeriodResults.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

// Two ranges' summaries and the names they are shown with, read together.
struct SalesComparison
{
    SalesSummary current;
    SalesSummary previous;
    NameLookup names;
};

class WorkPeriodRepository
{
public:
    // `mode` is this device's; a device not paired to a main register (none) is its own.
    WorkPeriodRepository(AppDatabase& database, SyncWriteContext& writer, std::optional<DeviceMode> mode);

    [[nodiscard]] bool closesDays() const { return m_closesDays; }

    [[nodiscard]] QCoro::Task<std::optional<WorkPeriod>> workPeriodById(QString id);
    [[nodiscard]] QCoro::Task<std::optional<WorkPeriod>> currentWorkPeriod();
    // The open day unchanged (`opened` false: the float was not booked), or a new one. A negative
    // or oversized float is refused.
    QCoro::Task<Result<OpenDayResult>> openDay(QString userId, Money openingCash = Money::zero);
    // "IN" or "OUT" of 0.01 up to the limit, in the open day (one is opened without float when
    // none is). Returns the movement's id.
    QCoro::Task<Result<QString>> addCashMovement(Money amount,
                                                 std::optional<QString> reason,
                                                 QString type,
                                                 QString userId);
    [[nodiscard]] QCoro::Task<qint64> lastCloseTime();
    [[nodiscard]] QCoro::Task<QList<Ticket>> openTickets();
    // In one transaction: refused on devices other than the main register; blocked while tickets
    // are open; refused when no day is open and nothing happened since the last close; otherwise
    // the figures since the last close (and what arrived late for earlier days) are frozen into
    // the next Z number and every open period is closed into it.
    QCoro::Task<Result<CloseDayResult>> closeDay(std::optional<Money> counted, QString userId);

    // The drawer of the open day (none: no drawer movements) over a range.
    [[nodiscard]] QCoro::Task<CashDrawer> computeCashDrawer(std::optional<WorkPeriod> period,
                                                            SummaryRange range,
                                                            std::optional<Money> counted = std::nullopt);
    [[nodiscard]] QCoro::Task<ForeignCashTaken> foreignCashTaken(SummaryRange range);
    [[nodiscard]] QCoro::Task<DayData> loadDayData();
    // The open day now and after every change of the tables it is made of.
    LiveQuery* watchDayData(QObject* receiver, std::function<void(const DayData&)> onDay);

    // The latest closed periods (closed_at descending, at most `limit`) now and after every change
    // of `work_periods`.
    LiveQuery* watchClosedPeriods(int limit,
                                  QObject* receiver,
                                  std::function<void(const QList<WorkPeriod>&)> onPeriods);

    [[nodiscard]] QCoro::Task<SalesSummary> loadSalesSummary(SummaryRange range);
    [[nodiscard]] QCoro::Task<NameLookup> loadNameLookup();
    // The names now and after every change of payment methods or users.
    LiveQuery* watchNameLookup(QObject* receiver, std::function<void(const NameLookup&)> onNames);
    // The range's summary now and after every change of the tables it reads.
    LiveQuery* watchSalesSummary(SummaryRange range,
                                 QObject* receiver,
                                 std::function<void(const SalesSummary&)> onSummary);
    // Both ranges' summaries and the names in one job on the worker, now and after every change of
    // the tables they read: a page comparing two periods waits for one read, not three.
    LiveQuery* watchSalesComparison(SummaryRange current,
                                    SummaryRange previous,
                                    QObject* receiver,
                                    std::function<void(const SalesComparison&)> onComparison);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    bool m_closesDays;
};
