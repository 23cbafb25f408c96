/*
 * Builds one customer's account page in two passes. The first walks the live movements oldest
 * first and adds up the running balance and both totals as the rows arrive, so the ORDER BY of
 * that statement decides every balanceAfter. The same movements, as ledger entries, then go with
 * the live allocations to computeOpenCharges. The second pass matches its result back to the
 * charges by id. Both statements are cached on the connection and bound anew for each load.
 */
#include "payments/CustomerAccountPage.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/RowCursor.h"
#include "data/Statement.h"
#include "payments/CustomerAccount.h"

#include <QHash>

namespace {

// Its address, not its value, goes into the statement keys and keeps them apart from those of
// other scopes.
const char accountPageScope = 0;

enum AccountPageRead
{
    PageMovements,
    PageAllocations,
};

// The shown columns of the customer's live movements, oldest first, each with its ticket's number.
Statement& pageMovementsStatement(Connection& connection)
{
    return connection.cachedStatement(StatementKey{&accountPageScope, nullptr, 0, PageMovements}, [] {
        return QStringLiteral(
            "SELECT a.id, a.created_at, a.type, a.amount, a.ticket_id, a.method_id, a.description, "
            "t.ticket_no FROM account_transactions a LEFT JOIN tickets t ON t.id = a.ticket_id "
            "WHERE a.customer_id = ?1 AND a.deleted_at IS NULL ORDER BY a.created_at, a.id");
    });
}

// The live allocations drawn from the customer's live movements.
Statement& pageAllocationsStatement(Connection& connection)
{
    return connection.cachedStatement(StatementKey{&accountPageScope, nullptr, 0, PageAllocations}, [] {
        return QStringLiteral(
            "SELECT al.credit_txn_id, al.debit_txn_id, al.amount FROM account_payment_allocations al "
            "JOIN account_transactions c ON c.id = al.credit_txn_id "
            "WHERE c.customer_id = ?1 AND c.deleted_at IS NULL AND al.deleted_at IS NULL");
    });
}

// Turns SQL NULL into nullopt, so a missing value stays distinct from an empty text.
std::optional<QString> optionalText(const RowCursor& cursor, int column)
{
    return cursor.isNull(column) ? std::nullopt : std::optional<QString>(cursor.text(column));
}

} // namespace

std::optional<Money> CustomerAccountPage::creditLimit() const { return creditLimitOf(customer); }

std::optional<Money> CustomerAccountPage::availableCredit() const
{
    return availableCreditOf(creditLimit(), balance());
}

std::optional<CustomerAccountPage> loadCustomerAccountPage(Connection& connection,
                                                           const AppDatabase& database,
                                                           const QString& customerId)
{
    std::optional<Customer> customer = loadLiveCustomer(connection, database, customerId);
    if (!customer)
        return std::nullopt;
    CustomerAccountPage page;
    page.customer = std::move(*customer);

    QList<LedgerEntry> entries;
    Statement& movements = pageMovementsStatement(connection);
    movements.bindText(1, customerId);
    Money running;
    connection.forEachRow(movements, [&](const RowCursor& cursor) {
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements, so it must not be kept beyond this row.
        AccountMovement& each = page.movements.emplace_back();
        each.id = cursor.text(0);
        each.createdAt = cursor.integer(1);
        each.debit = cursor.bytes(2) == QByteArrayView("DEBIT");
        each.amount = Money(cursor.integer(3));
        each.ticketId = optionalText(cursor, 4);
        each.methodId = optionalText(cursor, 5);
        each.description = optionalText(cursor, 6);
        // The LEFT JOIN keeps movements that have no ticket; their number column is NULL and the
        // field stays empty.
        if (!cursor.isNull(7))
            each.ticketNumber = cursor.text(7);
        // A charge of 100, a credit of 30 and a charge of 50 give balances of 100, 70 and 120,
        // with totals of 150 and 30; the last balance equals balance().
        if (each.debit) {
            page.totalDebits = page.totalDebits.plus(each.amount);
            running = running.plus(each.amount);
        } else {
            page.totalCredits = page.totalCredits.plus(each.amount);
            running = running.minus(each.amount);
        }
        each.balanceAfter = running;
    });
    // Allocations are read through the customer's live movements, so without any there are none to
    // fetch and no charge to mark.
    if (page.movements.empty())
        return page;
    entries.reserve(qsizetype(page.movements.size()));
    for (const AccountMovement& each : page.movements)
        entries.append({each.id, each.debit, each.amount, each.createdAt});

    QList<LedgerAllocation> allocations;
    Statement& allocated = pageAllocationsStatement(connection);
    allocated.bindText(1, customerId);
    connection.forEachRow(allocated, [&allocations](const RowCursor& cursor) {
        allocations.append({cursor.text(0), cursor.text(1), Money(cursor.integer(2))});
    });
    const OpenCharges open = computeOpenCharges(entries, allocations);
    page.openChargeCount = open.size();
    // Hashed by id so that the pass over the movements does not search the list for every charge.
    QHash<QString, Money> openById;
    openById.reserve(open.size());
    for (const auto& [id, amount] : open)
        openById.insert(id, amount);
    for (AccountMovement& each : page.movements) {
        if (!each.debit)
            continue;
        // A charge missing from the result has nothing left to pay, and its `open` stays empty.
        const auto found = openById.constFind(each.id);
        if (found != openById.constEnd())
            each.open = *found;
    }
    return page;
}
