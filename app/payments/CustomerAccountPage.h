#pragma once

// What a credit customer's account page shows, read for the page alone: the customer, each live
// movement with only the columns a row shows (its ticket's number joined in), the running balance
// after it and what is still open of a charge, and the account's totals. Collecting and the
// printed statement read the whole ledger (CustomerAccount) when they start.
#include "core/money/Ledger.h"
#include "core/money/Money.h"
#include "data/tables/CustomersTable.h"

#include <QString>

#include <optional>
#include <vector>

class AppDatabase;
class Connection;

struct AccountMovement
{
    QString id;
    qint64 createdAt = 0;
    bool debit = false; // a charge; every other type is a credit
    Money amount;
    Money balanceAfter; // the running balance once this movement is counted
    std::optional<QString> ticketId;
    std::optional<QString> methodId;
    std::optional<QString> description;
    QString ticketNumber;      // empty without a ticket
    std::optional<Money> open; // a charge still unpaid: what is left of it
};

struct CustomerAccountPage
{
    Customer customer;
    std::vector<AccountMovement> movements; // live, by created_at then id
    qsizetype openChargeCount = 0;
    Money totalDebits;
    Money totalCredits;

    [[nodiscard]] Money balance() const { return totalDebits.minus(totalCredits); }
    [[nodiscard]] std::optional<Money> creditLimit() const;
    [[nodiscard]] std::optional<Money> availableCredit() const;
};

// The live customer's page in three reads; none for an unknown or deleted customer.
[[nodiscard]] std::optional<CustomerAccountPage> loadCustomerAccountPage(Connection& connection,
                                                                         const AppDatabase& database,
                                                                         const QString& customerId);
