#pragma once

// The work periods on the database worker, inside a transaction the caller runs: the bodies of
// WorkPeriodRepository's operations, for services that write the drawer in their own
// transaction (a till-paid expense). A refusal is thrown as TicketRefusal.
//
// A day is the span between two closes. A close counts [previous close, close) and closes every
// open period: devices that opened a day while apart from one another end up in one Z report.
#include "core/money/Money.h"
#include "core/time/Clock.h"
#include "data/tables/CashMovementsTable.h"
#include "data/tables/TicketsTable.h"
#include "data/tables/WorkPeriodsTable.h"
#include "payments/CashDrawer.h"
#include "payments/WorkPeriodResults.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"
#include "reports/ZReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;

class WorkPeriodBook
{
public:
    WorkPeriodBook(Connection& connection, const AppDatabase& database, SyncWriteContext& writer);
    // Reads only (the live day): holds no reference to the write context, whose life a queued
    // re-run of a live query may outlast.
    WorkPeriodBook(Connection& connection, const AppDatabase& database, std::shared_ptr<const Clock> clock);

    [[nodiscard]] qint64 now() const;

    [[nodiscard]] std::optional<WorkPeriod> workPeriodById(const QString& id);
    // The newest live period without `closed_at`.
    [[nodiscard]] std::optional<WorkPeriod> currentWorkPeriod();
    // Every live open period, newest first (more than one when devices opened days while apart).
    [[nodiscard]] QList<WorkPeriod> openPeriods();
    // The open period unchanged, or a new one with the float (a movement only when above 0).
    OpenDayResult openDay(const QString& userId, Money openingCash = Money::zero);
    // An "IN" or "OUT" movement of 0.01 to the limit in the open period (opened without float
    // when none is); returns its id.
    QString addCashMovement(Money amount,
                            const std::optional<QString>& reason,
                            const QString& type,
                            const QString& userId);
    // The latest `closed_at` of a live closed period; 0 before the first close.
    [[nodiscard]] qint64 lastCloseTime();
    // The live OPEN and BILL_REQUESTED tickets.
    [[nodiscard]] QList<Ticket> openTickets();

    // The range of the day now open: since the last close, with the rows that arrived late.
    [[nodiscard]] SummaryRange openDayRange(qint64 to);

    // The periods' live movements by creation, and, with marks, the late movements of days
    // already closed.
    [[nodiscard]] QList<CashMovement> movements(const QStringList& periodIds, const SummaryRange& range);
    [[nodiscard]] ForeignCashTaken foreignCashTaken(const SummaryRange& range);
    // The drawer from a summary of the same range and the movements of the day.
    [[nodiscard]] CashDrawer cashDrawer(const SalesSummary& summary,
                                        const QList<CashMovement>& movements,
                                        const SummaryRange& range,
                                        std::optional<Money> counted);

    [[nodiscard]] DayData loadDayData();

    // The day close; the caller refuses it on devices other than the main register.
    CloseDayResult closeDay(std::optional<Money> counted, const QString& userId);

private:
    [[nodiscard]] std::optional<WorkPeriod> lastClosedPeriod();
    // The newest clock per node among the rows the range counts; `everything` takes every row.
    [[nodiscard]] ReceivedMarks receivedMarks(const SummaryRange& range,
                                              const QList<CashMovement>& movements,
                                              bool everything);

    [[nodiscard]] SyncWriteContext& writer() const;

    Connection& m_connection;
    const AppDatabase& m_database;
    SyncWriteContext* m_writer = nullptr;
    std::shared_ptr<const Clock> m_clock;
};

// The figures a close stores, from the day's drawer, summary, movements and names.
[[nodiscard]] ZReport buildZReport(const CashDrawer& drawer,
                                   const QString& closedBy,
                                   qint64 from,
                                   const QList<CashMovement>& movements,
                                   const NameLookup& names,
                                   const QString& openedBy,
                                   const SalesSummary& summary,
                                   qint64 to,
                                   qint64 zNo);
