#pragma once

// What the floor shows, derived from its live inputs and its filters, without a widget: the
// tables that pass the section and name filters, their status counts, the tables shown under the
// status filter and the open tickets without a table.
//
// A table can hold more than one active ticket (two devices opened it while they could not reach
// each other). The tile shows and a tap opens the same ticket, the oldest, which is also the one
// the order screen finds for the table; `tickets` lists them all so the floor can say so and let
// the user choose.
#include "core/enums/TableStatus.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/SectionsTable.h"
#include "data/tables/TicketsTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The section filter's value for the takeaway tab.
inline constexpr char16_t takeawayTab[] = u"__takeaway__";

struct FloorInputs
{
    QList<Section> sections;
    QList<DiningTable> tables;
    QList<Ticket> activeTickets; // by opening time
    QHash<QString, Reservation> reservedTables;
};

struct FloorFilters
{
    std::optional<QString> section; // none: all tables; `takeawayTab`: the takeaway tab
    std::optional<TableStatus> status;
    QString search;
};

struct FloorTable
{
    DiningTable table;
    QList<Ticket> tickets; // the table's active tickets, oldest first
    std::optional<Reservation> reservation;
    TableStatus status = TableStatus::empty;

    // The ticket the tile shows and a tap opens.
    [[nodiscard]] std::optional<Ticket> ticket() const
    {
        return tickets.isEmpty() ? std::nullopt : std::optional<Ticket>(tickets.constFirst());
    }
};

struct FloorPlan
{
    bool takeawaySelected = false;
    QList<FloorTable> shown;
    std::array<int, 4> counts{}; // by TableStatus, over the visible tables
    QList<Ticket> takeaway;      // active tickets without a table, by opening time
    // No table is shown because of the search or the status filter.
    bool noMatch = false;

    [[nodiscard]] int count(TableStatus status) const { return counts[static_cast<std::size_t>(status)]; }
};

// On a waiter device there is no takeaway tab: its filter counts as none.
[[nodiscard]] FloorPlan buildFloorPlan(const FloorInputs& inputs,
                                       const FloorFilters& filters,
                                       bool waiterDevice);
