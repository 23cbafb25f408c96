/*
 * Copies a priced ticket snapshot into the data its printed documents need, without pricing
 * anything again. The loader fetches the snapshot through TicketService and passes it to
 * ticketPrintData; a ticket that isn't found stays none.
 */
#include "pos/TicketPrintDataSource.h"

#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/TicketService.h"
#include "pos/TicketSnapshot.h"

namespace {

// A free coroutine keeps its parameters in its own frame. Were the lambda below the coroutine, its
// capture could be gone once loading resumes.
QCoro::Task<std::optional<TicketPrintData>> loadPrintData(TicketService* service, QString ticketId)
{
    const std::optional<TicketSnapshot> snapshot = co_await service->loadTicketSnapshot(std::move(ticketId));
    if (!snapshot)
        co_return std::nullopt;
    co_return ticketPrintData(*snapshot);
}

} // namespace

TicketPrintData ticketPrintData(const TicketSnapshot& snapshot)
{
    TicketPrintData data;
    data.ticket = snapshot.ticket;
    data.items = snapshot.items;
    for (const TicketItem& line : snapshot.items) {
        const auto modifiers = snapshot.modifiersByItem.constFind(line.id);
        // Lines without modifiers get no entry in modifierNames, so readers must allow for a
        // missing id.
        if (modifiers == snapshot.modifiersByItem.constEnd())
            continue;
        QStringList names;
        for (const TicketItemModifier& modifier : *modifiers)
            names.append(modifier.nameSnapshot);
        data.modifierNames.insert(line.id, names);
    }
    data.payments = snapshot.payments;
    data.subtotal = snapshot.totals.subtotal;
    data.discountTotal = snapshot.totals.discountTotal;
    data.giftTotal = snapshot.totals.giftTotal;
    // Only the tax part of each rate's split is kept, keyed by the rate in basis points.
    for (const auto& [rate, split] : snapshot.totals.taxByRate)
        data.vatByRate.insert(int(rate), split.tax());
    data.effectiveQuantity = snapshot.totals.effectiveQuantityByItem;
    data.lineAmount = snapshot.totals.lineAmountByItem;
    return data;
}

TicketPrintDataLoader ticketPrintDataLoader(TicketService& service)
{
    return [service = &service](QString ticketId) { return loadPrintData(service, std::move(ticketId)); };
}
