#pragma once

// A credit customer's account as every screen and the printed statement see it: the customer,
// its live ledger oldest first, the charges still unpaid and the numbers of the tickets the
// ledger names. Balances are never stored; they are computed from the rows each time.
#include "core/money/Ledger.h"
#include "core/money/Money.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/CustomersTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;
class Connection;

struct CustomerWithBalance
{
    Customer customer;
    Money balance; // debits − credits: positive when the customer owes

    [[nodiscard]] std::optional<Money> creditLimit() const;
};

struct CustomerAccount
{
    Customer customer;
    QList<AccountTransaction> transactions; // live, by created_at then id
    OpenCharges openCharges;                // charge id -> unpaid, oldest first
    QHash<QString, QString> ticketNumbers;  // ticket id -> ticket_no

    [[nodiscard]] Money totalDebits() const;
    [[nodiscard]] Money totalCredits() const;
    [[nodiscard]] Money balance() const { return totalDebits().minus(totalCredits()); }
    [[nodiscard]] std::optional<Money> creditLimit() const;
    // The limit minus the balance, never below 0; none without a limit.
    [[nodiscard]] std::optional<Money> availableCredit() const;
    // The balance right after each transaction, walking the ledger from 0.
    [[nodiscard]] QHash<QString, Money> runningBalances() const;
};

[[nodiscard]] bool isDebit(const AccountTransaction& transaction);

// The customer's credit limit; none when it has none.
[[nodiscard]] std::optional<Money> creditLimitOf(const Customer& customer);
// The limit minus the balance, never below 0; none without a limit.
[[nodiscard]] std::optional<Money> availableCreditOf(std::optional<Money> limit, Money balance);

// The customer by id unless deleted.
[[nodiscard]] std::optional<Customer> loadLiveCustomer(Connection& connection,
                                                       const AppDatabase& database,
                                                       const QString& customerId);

// The live customer's account (at most four reads); none for an unknown or deleted customer.
[[nodiscard]] std::optional<CustomerAccount> loadCustomerAccount(Connection& connection,
                                                                 const AppDatabase& database,
                                                                 const QString& customerId);

// A customer's balance by one aggregate over its live transactions; 0 without any.
[[nodiscard]] Money customerBalance(Connection& connection, const QString& customerId);

// True exactly when a limit is set and adding `amount` to `balance` would pass it.
[[nodiscard]] bool exceedsCreditLimit(Money amount, Money balance, std::optional<Money> limit);
