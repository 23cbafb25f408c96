#pragma once

// Credit customers and their accounts: the customers with their balances, one account with its
// open charges, collections (money received) with their allocation to charges, saving and
// deleting customers, and the live lists the account screens watch. Charges are written by the
// payment of a ticket on account; collections and their allocations here.
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CustomerAccount.h"
#include "payments/CustomerAccountPage.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

// One part of a collection: an amount and the method it came in by.
struct CollectionTender
{
    Money amount;
    QString methodId;
};

class CustomerAccountRepository
{
public:
    CustomerAccountRepository(AppDatabase& database, SyncWriteContext& writer);

    [[nodiscard]] QCoro::Task<std::optional<Customer>> getCustomer(QString customerId);
    // Every live customer, inactive ones included, by name (case-insensitive), with its balance.
    [[nodiscard]] QCoro::Task<QList<CustomerWithBalance>> listCustomersWithBalances();
    // The balance of every customer with live transactions, in one grouped read.
    [[nodiscard]] QCoro::Task<QHash<QString, Money>> customerBalances();
    [[nodiscard]] QCoro::Task<Money> queryCustomerBalance(QString customerId);
    [[nodiscard]] QCoro::Task<std::optional<CustomerAccount>> loadCustomerAccount(QString customerId);

    // One CREDIT per tender above 0, each allocated to the ticked charges in the order ticked,
    // then to the oldest open ones; what is left stays on the account as credit. Returns the total
    // collected. Refusals (nothing written): an unknown customer, a tender amount above the
    // limit, a method that is unknown, inactive or "on account", a note that is too long.
    QCoro::Task<Result<Money>> recordCollection(QString customerId,
                                                std::optional<QString> note,
                                                QList<CollectionTender> tenders,
                                                QStringList selectedChargeIds,
                                                QString userId);

    // Creates (no id) or updates the customer; returns its id. The name is trimmed and required,
    // the type PERSON or COMPANY, a credit limit not negative.
    QCoro::Task<Result<QString>> saveCustomer(CustomersCompanion changes, std::optional<QString> existingId);
    // False, writing nothing, unless the customer exists and its balance is exactly 0.
    QCoro::Task<bool> deleteCustomer(QString customerId);

    // The methods a collection can come in by: live, active, not "ACCOUNT", by sort order.
    [[nodiscard]] QCoro::Task<QList<PaymentMethod>> collectionMethods();

    LiveQuery* watchCustomersWithBalances(QObject* receiver,
                                          std::function<void(const QList<CustomerWithBalance>&)> onList);
    // The account page's read, again whenever customers, transactions or allocations change;
    // null while the customer does not exist. Handed over shared: a ledger of thousands of rows
    // is not copied on its way.
    LiveQuery* watchCustomerAccountPage(
        QString customerId,
        QObject* receiver,
        std::function<void(const std::shared_ptr<const CustomerAccountPage>&)> onPage);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};
