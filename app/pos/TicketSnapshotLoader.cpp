/*
 * Turns ticket rows and their child rows into priced snapshots, by one path for a single ticket
 * and another for many. Both read lines, modifiers, discounts, payments and allocations
 * separately, then pass them to buildSnapshot, which prices them. The batch path reads each child
 * table for all tickets together and deals the rows out in memory afterwards. Modifiers are found
 * through lines and allocations through payments, so the parents have to be read first.
 */
#include "pos/TicketSnapshotLoader.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/JsonText.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

QHash<QString, QList<TicketItemModifier>> modifiersOf(const QList<TicketItemModifier>& modifiers)
{
    return groupByKey(modifiers, [](const TicketItemModifier& row) { return row.ticketItemId; });
}

QHash<QString, Quantity> paidQuantities(const QList<PaymentItemAllocation>& allocations)
{
    QHash<QString, Quantity> paid;
    for (const PaymentItemAllocation& allocation : allocations) {
        // The first allocation of a line creates its entry and later ones add to it: allocations
        // of 500 and 1000 to the same line give 1500. A line without allocations has no entry.
        Quantity& sum = paid[allocation.ticketItemId];
        sum = sum.plus(Quantity(allocation.quantity));
    }
    return paid;
}

TicketSnapshot buildSnapshot(Ticket ticket,
                             QList<TicketItem> items,
                             QHash<QString, QList<TicketItemModifier>> modifiersByItem,
                             QList<TicketDiscount> discounts,
                             QList<Payment> payments,
                             QHash<QString, Quantity> paidQuantityByItem)
{
    TicketSnapshot snapshot;
    // Pricing has to come before the moves below, which empty the lists it reads.
    snapshot.totals = priceTicket(items, modifiersByItem, discounts);
    snapshot.ticket = std::move(ticket);
    snapshot.items = std::move(items);
    snapshot.modifiersByItem = std::move(modifiersByItem);
    snapshot.discounts = std::move(discounts);
    snapshot.payments = std::move(payments);
    snapshot.paidQuantityByItem = std::move(paidQuantityByItem);
    return snapshot;
}

} // namespace

SqlValue idArray(const QStringList& ids)
{
    QByteArray json;
    // Room for about 40 bytes per id plus the two brackets, so 500 ids reserve 20002 bytes. It is
    // only an estimate; longer ids make the array grow.
    json.reserve(ids.size() * 40 + 2);
    json.append('[');
    // The comma goes before every id but the first, so an empty list gives "[]", which matches no
    // row in SQL.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json.append(',');
        appendJsonString(json, ids[i]);
    }
    json.append(']');
    return SqlValue(QString::fromUtf8(json));
}

std::optional<TicketSnapshot> loadTicketSnapshot(Connection& connection,
                                                 const AppDatabase& database,
                                                 const QString& ticketId)
{
    std::optional<Ticket> ticket = connection.selectOne(database.tickets(), u"WHERE id = ?", {ticketId});
    if (!ticket)
        return std::nullopt;
    QList<TicketItem> items =
        connection.select(database.ticketItems(),
                          u"WHERE ticket_id = ? AND deleted_at IS NULL ORDER BY created_at, id", {ticketId});
    // The modifiers and allocations are read through their parents' ticket rather than through a
    // list of the loaded ids: the same rows, with one statement text whatever the count.
    QList<TicketItemModifier> modifiers;
    if (!items.isEmpty()) {
        // The subquery repeats the deleted_at condition of the lines query, so a live modifier of
        // a deleted line is not loaded.
        modifiers =
            connection.select(database.ticketItemModifiers(),
                              u"WHERE deleted_at IS NULL AND ticket_item_id IN "
                              u"(SELECT id FROM ticket_items WHERE ticket_id = ? AND deleted_at IS NULL)",
                              {ticketId});
    }
    QList<TicketDiscount> discounts = connection.select(
        database.ticketDiscounts(), u"WHERE ticket_id = ? AND deleted_at IS NULL", {ticketId});
    // paidTotal() adds up whatever is in this list without looking at the status, so this
    // condition is what keeps other payments out of the paid amount.
    QList<Payment> payments = connection.select(
        database.payments(),
        u"WHERE ticket_id = ? AND deleted_at IS NULL AND status = 'OK' ORDER BY created_at", {ticketId});
    QList<PaymentItemAllocation> allocations;
    if (!payments.isEmpty()) {
        // The subquery has the same conditions as the payments query above; the two must change
        // together, or the paid quantities and the paid total would describe different payments.
        allocations =
            connection.select(database.paymentItemAllocations(),
                              u"WHERE deleted_at IS NULL AND payment_id IN (SELECT id FROM payments "
                              u"WHERE ticket_id = ? AND deleted_at IS NULL AND status = 'OK')",
                              {ticketId});
    }
    return buildSnapshot(std::move(*ticket), std::move(items), modifiersOf(modifiers), std::move(discounts),
                         std::move(payments), paidQuantities(allocations));
}

QList<TicketSnapshot> loadTicketSnapshots(Connection& connection,
                                          const AppDatabase& database,
                                          const QList<Ticket>& tickets)
{
    QList<TicketSnapshot> snapshots;
    if (tickets.isEmpty())
        return snapshots;
    QStringList ticketIds;
    ticketIds.reserve(tickets.size());
    for (const Ticket& ticket : tickets)
        ticketIds.append(ticket.id);

    // With 1200 tickets this runs for 500, 500 and 200 ids. The order holds within a slice only,
    // which is enough because a ticket's lines all come from the slice that has its id. The given
    // tickets should be distinct: one repeated in two slices would have its rows read twice.
    const QList<TicketItem> items = chunkedQuery<TicketItem>(ticketIds, [&](const QStringList& slice) {
        return connection.select(
            database.ticketItems(),
            u"WHERE ticket_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL "
            u"ORDER BY created_at, id",
            {idArray(slice)});
    });
    // Collected from live lines only, so modifiers of deleted lines are left out without a further
    // condition.
    QStringList itemIds;
    itemIds.reserve(items.size());
    for (const TicketItem& item : items)
        itemIds.append(item.id);
    const QList<TicketItemModifier> modifiers =
        chunkedQuery<TicketItemModifier>(itemIds, [&](const QStringList& slice) {
            return connection.select(
                database.ticketItemModifiers(),
                u"WHERE ticket_item_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL",
                {idArray(slice)});
        });
    const QList<TicketDiscount> discounts =
        chunkedQuery<TicketDiscount>(ticketIds, [&](const QStringList& slice) {
            return connection.select(
                database.ticketDiscounts(),
                u"WHERE ticket_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL",
                {idArray(slice)});
        });
    const QList<Payment> payments = chunkedQuery<Payment>(ticketIds, [&](const QStringList& slice) {
        return connection.select(
            database.payments(),
            u"WHERE ticket_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL "
            u"AND status = 'OK' ORDER BY created_at",
            {idArray(slice)});
    });
    // These ids already stand for live "OK" payments, so the allocations query need not check the
    // payment again.
    QStringList paymentIds;
    paymentIds.reserve(payments.size());
    for (const Payment& payment : payments)
        paymentIds.append(payment.id);
    const QList<PaymentItemAllocation> allocations =
        chunkedQuery<PaymentItemAllocation>(paymentIds, [&](const QStringList& slice) {
            return connection.select(
                database.paymentItemAllocations(),
                u"WHERE payment_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL",
                {idArray(slice)});
        });

    // Grouping keeps the input order, so each ticket's lines stay sorted by created_at and id, and
    // its payments by created_at.
    const auto itemsByTicket = groupByKey(items, [](const TicketItem& row) { return row.ticketId; });
    const auto modifiersByItem = modifiersOf(modifiers);
    const auto discountsByTicket =
        groupByKey(discounts, [](const TicketDiscount& row) { return row.ticketId; });
    const auto paymentsByTicket = groupByKey(payments, [](const Payment& row) { return row.ticketId; });
    const QHash<QString, Quantity> paid = paidQuantities(allocations);

    snapshots.reserve(tickets.size());
    for (const Ticket& ticket : tickets) {
        // A ticket without lines gets an empty list here and still yields a snapshot, so the
        // result has one entry for each ticket given.
        QList<TicketItem> lines = itemsByTicket.value(ticket.id);
        QHash<QString, QList<TicketItemModifier>> lineModifiers;
        QHash<QString, Quantity> linePaid;
        // Both hashes cover the whole batch; only the entries of this ticket's own lines are
        // copied. An allocation to a line that is no longer live finds no match and is dropped.
        for (const TicketItem& line : lines) {
            if (const auto found = modifiersByItem.constFind(line.id); found != modifiersByItem.constEnd())
                lineModifiers.insert(line.id, *found);
            if (const auto found = paid.constFind(line.id); found != paid.constEnd())
                linePaid.insert(line.id, *found);
        }
        snapshots.append(buildSnapshot(ticket, std::move(lines), std::move(lineModifiers),
                                       discountsByTicket.value(ticket.id), paymentsByTicket.value(ticket.id),
                                       std::move(linePaid)));
    }
    return snapshots;
}

QString readPlatformName(const QString& unifiedPayloadJson, const QString& fallback)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(unifiedPayloadJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fallback;
    // A missing key gives an undefined value, which is not a string and so ends in the fallback
    // just like a number or null would.
    const QJsonValue name = document.object().value(QStringLiteral("platformName"));
    if (!name.isString())
        return fallback;
    // The payload {"platformName": " Web "} gives "Web", while a text of spaces only becomes empty
    // and gives the fallback.
    const QString trimmed = name.toString().trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}
