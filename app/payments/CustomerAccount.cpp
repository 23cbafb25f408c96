/*
 * Works out a customer's account from its transactions: totals, running balances, credit left and
 * open charges. loadCustomerAccount reads the live customer and the transactions, gathers ids from
 * them for two further queries, the allocations and the ticket numbers, and then passes entries
 * and allocations to computeOpenCharges. A debit raises what the customer owes and any other type
 * lowers it; the loops here and the SQL of customerBalance both follow this rule, so a change to
 * one needs the same change in the other.
 */
#include "payments/CustomerAccount.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketSnapshotLoader.h"

#include <QSet>

bool isDebit(const AccountTransaction& transaction) { return transaction.type == QLatin1String("DEBIT"); }

std::optional<Money> creditLimitOf(const Customer& customer)
{
    return customer.creditLimit ? std::optional<Money>(Money(*customer.creditLimit)) : std::nullopt;
}

std::optional<Money> availableCreditOf(std::optional<Money> limit, Money balance)
{
    // None stands for "no limit", which differs from zero, where no credit is left.
    if (!limit)
        return std::nullopt;
    // A limit of 500.00 with a balance of 620.00 gives -120.00, returned as zero; a balance of
    // -50.00 leaves 550.00.
    const Money left = limit->minus(balance);
    return left.amountMinor() < 0 ? Money::zero : left;
}

std::optional<Money> CustomerWithBalance::creditLimit() const { return creditLimitOf(customer); }

Money CustomerAccount::totalDebits() const
{
    Money sum;
    for (const AccountTransaction& transaction : transactions) {
        if (isDebit(transaction))
            sum = sum.plus(Money(transaction.amount));
    }
    return sum;
}

Money CustomerAccount::totalCredits() const
{
    Money sum;
    for (const AccountTransaction& transaction : transactions) {
        if (!isDebit(transaction))
            sum = sum.plus(Money(transaction.amount));
    }
    return sum;
}

std::optional<Money> CustomerAccount::creditLimit() const { return creditLimitOf(customer); }

std::optional<Money> CustomerAccount::availableCredit() const
{
    return availableCreditOf(creditLimit(), balance());
}

QHash<QString, Money> CustomerAccount::runningBalances() const
{
    QHash<QString, Money> balances;
    Money running;
    // Relies on the transactions being oldest first, as loadCustomerAccount orders them: a debit
    // of 100.00, a credit of 30.00 and a debit of 50.00 give 100.00, 70.00 and 120.00.
    for (const AccountTransaction& transaction : transactions) {
        running = isDebit(transaction) ? running.plus(Money(transaction.amount))
                                       : running.minus(Money(transaction.amount));
        balances.insert(transaction.id, running);
    }
    return balances;
}

std::optional<Customer> loadLiveCustomer(Connection& connection,
                                         const AppDatabase& database,
                                         const QString& customerId)
{
    return connection.selectOne(database.customers(), u"WHERE id = ? AND deleted_at IS NULL", {customerId});
}

std::optional<CustomerAccount> loadCustomerAccount(Connection& connection,
                                                   const AppDatabase& database,
                                                   const QString& customerId)
{
    std::optional<Customer> customer = loadLiveCustomer(connection, database, customerId);
    if (!customer)
        return std::nullopt;
    CustomerAccount account;
    account.customer = std::move(*customer);
    // The id breaks ties between equal created_at values, so the running balances come out the
    // same on each load.
    account.transactions = connection.select(
        database.accountTransactions(),
        u"WHERE customer_id = ? AND deleted_at IS NULL ORDER BY created_at, id", {customerId});
    QList<LedgerEntry> entries;
    QStringList transactionIds;
    QStringList ticketIds;
    QSet<QString> seenTickets;
    for (const AccountTransaction& transaction : account.transactions) {
        entries.append(
            {transaction.id, isDebit(transaction), Money(transaction.amount), transaction.createdAt});
        transactionIds.append(transaction.id);
        // Several transactions can name the same ticket; the set lets each id into the list once.
        if (transaction.ticketId && !seenTickets.contains(*transaction.ticketId)) {
            seenTickets.insert(*transaction.ticketId);
            ticketIds.append(*transaction.ticketId);
        }
    }
    QList<LedgerAllocation> allocations;
    if (!transactionIds.isEmpty()) {
        // The ids travel as one JSON array that json_each unfolds into rows, so a single bound
        // parameter serves a list of any length.
        for (const ResultRow& row : connection.query(
                 QStringLiteral(
                     "SELECT credit_txn_id, debit_txn_id, amount FROM account_payment_allocations "
                     "WHERE deleted_at IS NULL AND credit_txn_id IN (SELECT value FROM json_each(?))"),
                 {idArray(transactionIds)}))
            allocations.append({row.at(0).toText(), row.at(1).toText(), Money(row.at(2).toInteger())});
    }
    if (!ticketIds.isEmpty()) {
        // There is no deleted_at condition here, so a transaction keeps its ticket's number even
        // if the ticket was deleted.
        for (const ResultRow& row : connection.query(
                 QStringLiteral("SELECT id, ticket_no FROM tickets WHERE id IN (SELECT value FROM "
                                "json_each(?))"),
                 {idArray(ticketIds)}))
            account.ticketNumbers.insert(row.at(0).toText(), row.at(1).toText());
    }
    account.openCharges = computeOpenCharges(entries, allocations);
    return account;
}

Money customerBalance(Connection& connection, const QString& customerId)
{
    // SUM over no rows is null; COALESCE makes the balance of a customer without transactions 0.
    return Money(
        connection
            .queryValue(QStringLiteral("SELECT COALESCE(SUM(CASE type WHEN 'DEBIT' THEN amount ELSE -amount "
                                       "END), 0) AS b FROM account_transactions WHERE deleted_at IS NULL "
                                       "AND customer_id = ?"),
                        {customerId})
            .toInteger());
}

bool exceedsCreditLimit(Money amount, Money balance, std::optional<Money> limit)
{
    // Reaching the limit exactly is allowed: with a limit of 500.00 and a balance of 450.00, 50.00
    // fits and 50.01 exceeds it. Without a limit no amount does.
    return limit && *limit < balance.plus(amount);
}
