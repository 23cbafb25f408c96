/*
 * Each TicketService method here hands perform a body that works on a TicketTransaction: it first
 * requires an active ticket, then writes through the transaction's SyncWriteContext. The two free
 * functions hold the steps themselves, so that other work on the same transaction can use them. A
 * discount changes the totals and therefore goes through the ticket snapshot, while delivery
 * details and the customer are written straight to the ticket row.
 */
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/DeliveryContactRepository.h"
#include "pos/TicketErrors.h"
#include "pos/TicketLimits.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "pos/TrimmedText.h"
#include "pos/detail/TicketSteps.h"
#include "sync/SyncWriteContext.h"

// What TicketService attaches to a ticket besides its lines: the ticket discount, the delivery
// details and the customer (the note is a step of TicketTransaction).

using namespace posDetail;

namespace {

// A delivery detail trimmed (none when blank) and bounded.
std::optional<QString> boundedDeliveryText(const std::optional<QString>& text, qsizetype limit)
{
    std::optional<QString> trimmed = trimmedOrNone(text);
    requireLength(trimmed, limit, ticketErrors::deliveryDetailsTooLong());
    return trimmed;
}

} // namespace

// Does not check that the ticket is active; the callers in TicketService do so first. All three
// fields are written on each call, so a none or blank argument clears the stored value. The
// contact receives the arguments as they came, not the trimmed ones.
void writeDeliveryDetails(TicketTransaction& t,
                          const QString& ticketId,
                          const std::optional<QString>& address,
                          const std::optional<QString>& name,
                          const std::optional<QString>& phone,
                          bool saveContact)
{
    TicketsCompanion changes;
    changes.deliveryName = boundedDeliveryText(name, maxDeliveryNameLength);
    changes.deliveryPhone = boundedDeliveryText(phone, maxDeliveryPhoneLength);
    changes.deliveryAddress = boundedDeliveryText(address, maxDeliveryAddressLength);
    t.writer().recordUpsert(t.connection(), t.database().tickets(), changes, ticketId);
    if (saveContact)
        DeliveryContactRepository::upsertContact(t.connection(), t.database(), t.writer(), address, name,
                                                 phone);
}

// Replaces the ticket's own discount; discounts on single lines stay. A percentage takes
// precedence over an amount: with percentBp 1000 and an amount both given, the row is PERCENT with
// value 1000 and the amount is not even checked. With neither, the old discount is just removed.
void setTicketDiscount(TicketTransaction& t,
                       const QString& ticketId,
                       std::optional<Money> amount,
                       const std::optional<QString>& reason,
                       const std::optional<QString>& userId,
                       std::optional<qint64> percentBp,
                       const std::optional<QString>& approvedBy)
{
    requireLength(reason, maxReasonLength, ticketErrors::reasonTooLong());
    TicketSnapshot snapshot = t.requireActiveSnapshot(ticketId);
    // Both ends are allowed, so 0 and 10000 pass and 10001 is refused. The checks come before the
    // old discount is touched.
    if (percentBp && (*percentBp < 0 || *percentBp > 10000))
        refuse(ticketErrors::invalidDiscount());
    // An amount equal to the subtotal passes; one minor unit more is refused.
    if (!percentBp && amount && (*amount < Money::zero || *amount > snapshot.totals.subtotal))
        refuse(ticketErrors::invalidDiscount());
    for (const TicketDiscount& discount : std::as_const(snapshot.discounts)) {
        if (!discount.ticketItemId)
            t.writer().softDeleteRow(t.connection(), t.database().ticketDiscounts(), discount.id);
    }
    // The snapshot has to drop the same rows as the database, or the totals stored below would
    // still count the old discount.
    snapshot.discounts.removeIf([](const TicketDiscount& discount) { return !discount.ticketItemId; });
    if (percentBp || amount) {
        TicketDiscount discount;
        discount.ticketId = ticketId;
        discount.type = percentBp ? QStringLiteral("PERCENT") : QStringLiteral("AMOUNT");
        discount.value = percentBp ? *percentBp : amount->amountMinor();
        discount.reason = reason;
        discount.approvedBy = approvedBy;
        TicketDiscountsCompanion changes;
        changes.ticketId = discount.ticketId;
        // An explicit none marks the row as a discount of the whole ticket; this is what the loop
        // above looks for when the discount is next replaced.
        changes.ticketItemId = std::optional<QString>();
        changes.type = discount.type;
        changes.value = discount.value;
        changes.reason = discount.reason;
        changes.approvedBy = discount.approvedBy;
        // The upsert runs first and its result goes into the in-memory discount, which then joins
        // the snapshot like a row that had been read.
        t.stampNew(discount,
                   t.writer().recordUpsert(t.connection(), t.database().ticketDiscounts(), changes));
        snapshot.discounts.append(discount);

        // Written for a new discount alone; removing one without a replacement leaves no audit row
        // here.
        AuditLogsCompanion audit;
        audit.userId = userId;
        audit.approverId = approvedBy;
        audit.action = QStringLiteral("payment.discount");
        audit.entityType = QStringLiteral("ticket");
        audit.entityId = ticketId;
        audit.reason = reason;
        t.writer().recordUpsert(t.connection(), t.database().auditLogs(), audit);
    }
    // Order matters: the snapshot must hold its final discounts before the totals are stored, and
    // settle then works on those totals. The snapshot is kept only when settle returns false.
    t.storeTotals(snapshot);
    if (!t.settle(snapshot, userId))
        t.keepSnapshot(snapshot);
}

QCoro::Task<Result<void>> TicketService::setDiscount(QString ticketId,
                                                     std::optional<Money> amount,
                                                     std::optional<QString> reason,
                                                     std::optional<QString> userId,
                                                     std::optional<qint64> percentBp,
                                                     std::optional<QString> approvedBy)
{
    // The body copies its arguments, since the task may run it after this call has returned.
    return perform<void>([=](TicketTransaction& t) {
        setTicketDiscount(t, ticketId, amount, reason, userId, percentBp, approvedBy);
    });
}

QCoro::Task<Result<void>> TicketService::setDeliveryDetails(QString ticketId,
                                                            std::optional<QString> address,
                                                            std::optional<QString> name,
                                                            std::optional<QString> phone,
                                                            bool saveContact)
{
    return perform<void>([=](TicketTransaction& t) {
        t.requireActiveTicket(ticketId);
        writeDeliveryDetails(t, ticketId, address, name, phone, saveContact);
    });
}

QCoro::Task<Result<void>> TicketService::setTicketDeliveryName(QString ticketId, std::optional<QString> name)
{
    return perform<void>([=](TicketTransaction& t) {
        t.requireActiveTicket(ticketId);
        // Sets just the name, so a stored phone and address stay as they are; a blank name clears
        // the stored one.
        TicketsCompanion changes;
        changes.deliveryName = boundedDeliveryText(name, maxDeliveryNameLength);
        t.writer().recordUpsert(t.connection(), t.database().tickets(), changes, ticketId);
    });
}

QCoro::Task<Result<void>> TicketService::setTicketCustomer(QString ticketId,
                                                           std::optional<QString> customerId,
                                                           std::optional<QString> userId)
{
    return perform<void>([=](TicketTransaction& t) {
        const Ticket ticket = t.requireActiveTicket(ticketId);
        TicketsCompanion changes;
        changes.customerId = customerId;
        t.writer().recordUpsert(t.connection(), t.database().tickets(), changes, ticketId);
        // Clearing the customer leaves the delivery details on the ticket.
        if (!customerId) {
            t.addEvent(ticketId, TicketEventType::customerCleared, userId);
            return;
        }
        // The lookup does not filter on deleted_at, so a soft-deleted customer is found too.
        // Without a row the id stays set and the event carries a null name.
        const std::optional<Customer> customer =
            t.connection().selectOne(t.database().customers(), u"WHERE id = ?", {*customerId});
        // Uses the ticket as read before the update. A delivery name already entered wins over the
        // customer's; without one, name, phone and address are all taken from the customer and
        // saved as a contact. The length limits apply here too, so an overlong customer address
        // refuses the call.
        if (customer && ticket.type != enumCode(TicketType::dineIn) && !ticket.deliveryName)
            writeDeliveryDetails(t, ticketId, customer->address, customer->name, customer->phone, true);
        t.addEvent(ticketId, TicketEventType::customerSet, userId,
                   ValueMap{{QStringLiteral("customer"), customer ? SqlValue(customer->name) : SqlValue()}});
    });
}
