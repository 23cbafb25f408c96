#pragma once

// Reads the rows of a range into the summary's input records and folds them, on the database
// worker. Tickets are read 500 at a time with their lines and discounts, the other rows one at a
// time as SQLite steps to them, so a year of sales never sits in memory at once.
#include "core/enums/SalesChannel.h"
#include "data/tables/TicketsTable.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"

class AppDatabase;
class Connection;

// How many rows one page of a paged read holds.
inline constexpr qsizetype summaryPageSize = 2000;

// ONLINE; DINE_IN (whatever its delivery details); DELIVERY or a non-blank delivery address or
// phone; else takeaway.
[[nodiscard]] SalesChannel salesChannelOf(const Ticket& ticket);

// The summary of the live rows the range counts: CLOSED tickets by `closed_at`, "OK" payments,
// "CREDIT" collections and correction lines by `created_at`, online orders by `received_at`.
[[nodiscard]] SalesSummary loadSalesSummary(Connection& connection,
                                            const AppDatabase& database,
                                            const SummaryRange& range);

[[nodiscard]] NameLookup loadNameLookup(Connection& connection);

// The reads of a summary that walk its range by time, as the loader runs them (parameters
// rangeParams(range); `closedTickets` gives the rowids of the range's closed tickets): on a year
// of rows each must go through its index to the day, not read every row ever written.
struct SummaryRangeReads
{
    QString payments;
    QString collections;
    QString closedTickets;
};
[[nodiscard]] SummaryRangeReads summaryRangeReads(const SummaryRange& range);
