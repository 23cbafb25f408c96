/*
 * Groups the active tickets by table, then filters the tables and gives each its tickets,
 * reservation and status. Tickets without a table are collected before any filter applies, so that
 * list is filled on every tab.
 */
#include "pos/FloorPlan.h"

#include "pos/FloorStatus.h"

FloorPlan buildFloorPlan(const FloorInputs& inputs, const FloorFilters& filters, bool waiterDevice)
{
    FloorPlan plan;
    const QString takeaway = QString::fromUtf16(takeawayTab);
    std::optional<QString> section = filters.section;
    if (waiterDevice && section == takeaway)
        section.reset();
    plan.takeawaySelected = section == takeaway;

    QHash<QString, QList<Ticket>> byTable;
    for (const Ticket& ticket : inputs.activeTickets) {
        // Appending keeps the input's order, which FloorTable::ticket() relies on to return the
        // oldest.
        if (ticket.tableId && !ticket.tableId->isEmpty())
            byTable[*ticket.tableId].append(ticket);
        else
            plan.takeaway.append(ticket);
    }

    // On the takeaway tab the counts stay 0 and no table is listed.
    if (plan.takeawaySelected)
        return plan;
    const QString search = filters.search.trimmed().toLower();
    for (const DiningTable& table : inputs.tables) {
        if (section && !plan.takeawaySelected && table.sectionId != *section)
            continue;
        if (!search.isEmpty() && !table.name.toLower().contains(search))
            continue;
        FloorTable entry;
        entry.table = table;
        entry.tickets = byTable.value(table.id);
        if (const auto reserved = inputs.reservedTables.constFind(table.id);
            reserved != inputs.reservedTables.constEnd())
            entry.reservation = *reserved;
        entry.status = tableStatusOf(entry.ticket(), entry.reservation);
        // Counted before the status filter, so choosing one status doesn't turn the other counts
        // to 0.
        ++plan.counts[static_cast<std::size_t>(entry.status)];
        if (!filters.status || *filters.status == entry.status)
            plan.shown.append(std::move(entry));
    }
    plan.noMatch = plan.shown.isEmpty() && (!search.isEmpty() || filters.status.has_value());
    return plan;
}
