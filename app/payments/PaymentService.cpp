/*
 * Records one payment on a ticket inside a ticket transaction. The service method wraps the work
 * in TicketService::perform, while the two free functions let code that already holds a
 * transaction take part in it, with a ticket id or with a snapshot. All of them go through
 * checkTender, which judges the input and the stored method, and then writePayment, which splits
 * the tender, writes the rows and the event, and closes a settled ticket. In writePayment each
 * refuse() call stands before the first write.
 */
#include "payments/PaymentService.h"

#include "core/enums/PaymentKind.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketsTable.h"
#include "payments/PaymentErrors.h"
#include "payments/PaymentLimits.h"
#include "pos/TicketErrors.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "sync/SyncWriteContext.h"

#include <QSet>

#include <cmath>

namespace {

// Three capital letters, as currency codes are written.
bool isCurrencyCode(const QString& code)
{
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

void requireForeignTender(const ForeignTender& tender)
{
    // The isfinite test is needed for NaN: it compares false with everything, so neither rate
    // bound would catch it.
    if (!isTenderAmount(tender.foreignAmount) || !isCurrencyCode(tender.currency) ||
        !std::isfinite(tender.rate) || tender.rate <= 0 || tender.rate > 1e9)
        refuse(paymentErrors::invalidForeignTender());
}

// The method as stored now: it must be live, active and of a known kind.
std::pair<PaymentMethod, PaymentKind> requireMethod(TicketTransaction& transaction, const QString& methodId)
{
    const std::optional<PaymentMethod> stored = transaction.connection().selectOne(
        transaction.database().paymentMethods(), u"WHERE id = ? AND deleted_at IS NULL", {methodId});
    if (!stored)
        refuse(paymentErrors::methodNotFound());
    // A kind this program does not know is reported like a missing method, since the cash and
    // account rules below could not be chosen for it.
    const std::optional<PaymentKind> kind = enumByCodeOrNull<PaymentKind>(stored->kind);
    if (!kind)
        refuse(paymentErrors::methodNotFound());
    if (!stored->isActive)
        refuse(paymentErrors::methodInactive());
    return {*stored, *kind};
}

// The quantities are a sequence of pairs, not a map, so the same line could appear twice and be
// asked for twice; a repeat refuses the whole selection.
void requireUniqueLines(const ItemQuantities& quantities)
{
    QSet<QString> seen;
    for (const auto& entry : quantities) {
        if (seen.contains(entry.first))
            refuse(ticketErrors::invalidSelection());
        seen.insert(entry.first);
    }
}

// A tender that passed the checks made before the ticket is read: the method as stored now.
struct CheckedTender
{
    PaymentMethod method;
    PaymentKind kind;
};

// Declared ahead because the public functions call these two before their definitions in the
// second unnamed namespace.
CheckedTender checkTender(TicketTransaction& transaction,
                          const PaymentMethod& method,
                          Money amount,
                          const PaymentOptions& options);
TenderSplit writePayment(TicketTransaction& transaction,
                         const CheckedTender& tender,
                         const TicketSnapshot& snapshot,
                         Money amount,
                         const std::optional<QString>& userId,
                         const PaymentOptions& options);

} // namespace

PaymentService::PaymentService(TicketService& tickets)
    : m_tickets(tickets)
{
}

QCoro::Task<Result<TenderSplit>> PaymentService::recordPayment(PaymentMethod method,
                                                               Money amount,
                                                               QString ticketId,
                                                               std::optional<QString> userId,
                                                               PaymentOptions options)
{
    // The arguments are moved into the closure so that it owns all it needs, however long the work
    // waits to run.
    return m_tickets.perform<TenderSplit>([method = std::move(method), amount, ticketId = std::move(ticketId),
                                           userId = std::move(userId),
                                           options = std::move(options)](TicketTransaction& transaction) {
        // The leading :: is required: inside the class, the member of the same name hides the free
        // functions.
        return ::recordPayment(transaction, method, amount, ticketId, userId, options);
    });
}

TenderSplit recordPayment(TicketTransaction& transaction,
                          const PaymentMethod& method,
                          Money amount,
                          const QString& ticketId,
                          const std::optional<QString>& userId,
                          const PaymentOptions& options)
{
    // The tender is checked in its own statement before the ticket is read, so a bad amount is
    // reported ahead of a missing or inactive ticket.
    const CheckedTender tender = checkTender(transaction, method, amount, options);
    return writePayment(transaction, tender, transaction.requireActiveSnapshot(ticketId), amount, userId,
                        options);
}

// For a caller that has read the ticket already. The amount due is taken from this snapshot, so it
// must show the ticket as it stands in this transaction; an outdated one would give a wrong split.
TenderSplit recordPayment(TicketTransaction& transaction,
                          const TicketSnapshot& snapshot,
                          const PaymentMethod& method,
                          Money amount,
                          const std::optional<QString>& userId,
                          const PaymentOptions& options)
{
    const CheckedTender tender = checkTender(transaction, method, amount, options);
    // A ticket of another branch is refused as not found, not as forbidden.
    if (snapshot.ticket.branchId != transaction.writer().branchId())
        refuse(ticketErrors::ticketNotFound());
    if (!snapshot.isActive())
        refuse(ticketErrors::ticketNotActive());
    return writePayment(transaction, tender, snapshot, amount, userId, options);
}

namespace {

CheckedTender checkTender(TicketTransaction& transaction,
                          const PaymentMethod& method,
                          Money amount,
                          const PaymentOptions& options)
{
    if (!isTenderAmount(amount))
        refuse(paymentErrors::invalidAmount());
    if (options.foreignTender)
        requireForeignTender(*options.foreignTender);
    requireUniqueLines(options.itemQuantities);
    // Only the id of the caller's method is used; name, kind and active flag come from the stored
    // row, as the caller's copy may be out of date.
    auto [stored, kind] = requireMethod(transaction, method.id);
    // This has to wait for requireMethod, because the kind that counts is the stored one.
    if (options.foreignTender && kind != PaymentKind::cash)
        refuse(paymentErrors::invalidForeignTender());
    return {std::move(stored), kind};
}

TenderSplit writePayment(TicketTransaction& transaction,
                         const CheckedTender& tender,
                         const TicketSnapshot& snapshot,
                         Money amount,
                         const std::optional<QString>& userId,
                         const PaymentOptions& options)
{
    const PaymentMethod& stored = tender.method;
    const PaymentKind kind = tender.kind;
    const bool isCash = kind == PaymentKind::cash;
    const bool onAccount = kind == PaymentKind::account;
    const QString& ticketId = snapshot.ticket.id;
    const QString note = options.note.value_or(QString()).trimmed();
    // Measured after trimming, so surrounding blanks do not use up the limit.
    if (note.size() > maxNoteLength)
        refuse(paymentErrors::noteTooLong());

    Connection& connection = transaction.connection();
    const AppDatabase& database = transaction.database();
    SyncWriteContext& writer = transaction.writer();

    std::optional<QString> customerId;
    std::optional<QString> customerName;
    if (onAccount) {
        const QString given = options.customerId.value_or(QString()).trimmed();
        if (given.isEmpty())
            refuse(paymentErrors::customerRequired());
        // The name is fetched along with the check that the customer is live, because the payment
        // event below records it.
        const QList<ResultRow> rows = connection.query(
            QStringLiteral("SELECT name FROM customers WHERE id = ? AND deleted_at IS NULL"), {given});
        if (rows.isEmpty())
            refuse(ticketErrors::customerNotFound());
        customerId = given;
        customerName = rows.first().at(0).toText();
    }

    Money due = snapshot.remainingDue();
    // The cap can only lower the due: with 50.00 open, a cap of 30.00 gives 30.00 and a cap of
    // 80.00 leaves 50.00.
    if (options.cap && *options.cap < due)
        due = *options.cap;
    // With 80.00 due, 100.00 in cash applies 80.00 and gives 20.00 change, while 100.00 by another
    // method yields no split and is refused.
    const std::optional<TenderSplit> split = splitTender(isCash, due, amount);
    if (!split)
        refuse(due.amountMinor() <= 0 ? paymentErrors::nothingDue() : paymentErrors::tenderAboveDue(due));

    // The rows store an empty string when no user is given; the event receives the optional
    // itself.
    const QString user = userId.value_or(QString());
    PaymentsCompanion payment;
    payment.ticketId = ticketId;
    payment.methodId = stored.id;
    payment.amount = split->applied.amountMinor();
    // Tendered and change stay unset for other methods, which give no change.
    if (isCash) {
        payment.tendered = amount.amountMinor();
        payment.change = split->change.amountMinor();
    }
    payment.customerId = customerId;
    payment.userId = user;
    payment.splitGroup = options.splitGroup;
    // Written first because the debit and the allocations below refer to the id it returns.
    const QString paymentId = writer.recordUpsert(connection, database.payments(), payment);

    if (onAccount) {
        // The customer's debt grows by the applied amount, and the debit points to both ticket and
        // payment so that it can be traced back.
        AccountTransactionsCompanion debit;
        debit.customerId = *customerId;
        debit.type = QStringLiteral("DEBIT");
        debit.amount = split->applied.amountMinor();
        debit.ticketId = ticketId;
        debit.paymentId = paymentId;
        debit.description = note.isEmpty() ? snapshot.ticket.ticketNo : note;
        debit.userId = user;
        writer.recordUpsert(connection, database.accountTransactions(), debit);
        // The ticket takes over the customer who pays on account; nothing is written when it
        // already names that customer.
        if (snapshot.ticket.customerId != customerId) {
            TicketsCompanion ticket;
            ticket.customerId = customerId;
            writer.recordUpsert(connection, database.tickets(), ticket, ticketId);
        }
    }

    // Lines are allocated only when this tender settles the whole part it was meant for, and
    // never above what it paid.
    if (!options.itemQuantities.isEmpty() && split->applied >= due) {
        // With a due of 30.00, a tender of 20.00 records no lines, while 50.00 in cash applies
        // 30.00 and shares out just that.
        for (const ItemAllocation& line :
             allocatePayment(snapshot.totals, options.itemQuantities, split->applied)) {
            PaymentItemAllocationsCompanion allocation;
            allocation.paymentId = paymentId;
            allocation.ticketItemId = line.itemId;
            // Stored in thousandths: a quantity of 1.5 becomes 1500.
            allocation.quantity = line.quantity.milli();
            allocation.amount = line.amount.amountMinor();
            writer.recordUpsert(connection, database.paymentItemAllocations(), allocation);
        }
    }

    // The event's amount is what was applied, without the change.
    ValueMap event{{QStringLiteral("method"), enumCode(kind)},
                   {QStringLiteral("amount"), split->applied.amountMinor()}};
    if (options.splitGroup)
        event.append(QStringLiteral("split"), *options.splitGroup);
    if (onAccount)
        event.append(QStringLiteral("customer"), SqlValue(customerName));
    // Only cash gets here with a foreign tender, as checkTender refused the rest. "tendered" is
    // the full amount before change, so it can exceed "amount".
    if (const std::optional<ForeignTender>& foreign = options.foreignTender) {
        event.append(QStringLiteral("paymentId"), paymentId);
        event.append(QStringLiteral("tendered"), amount.amountMinor());
        event.append(QStringLiteral("currency"), foreign->currency);
        event.append(QStringLiteral("foreignAmount"), foreign->foreignAmount.amountMinor());
        event.append(QStringLiteral("rate"), foreign->rate);
    }
    transaction.addEvent(ticketId, TicketEventType::payment, userId, event);

    // The totals are refreshed after the payment row is written, so that the new snapshot counts
    // it. Paying 30.00 of 50.00 leaves 20.00 and the ticket open; only a remainder of exactly zero
    // leads to the closing step.
    if (const std::optional<TicketSnapshot> after = transaction.refreshTotals(ticketId);
        after && after->remainingDue().isZero())
        transaction.closeIfSettled(*after, userId);
    return *split;
}

} // namespace
