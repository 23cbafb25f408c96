/*
 * Reads and writes credit customers and their accounts. Each public method hands a lambda to the
 * database, which runs it with a Connection as a task, a transaction or a live query; the helpers
 * above the class methods do the shared reading and planning. Writes go through the
 * SyncWriteContext inside a transaction, after the checks that may refuse them. The largest path
 * is recordCollection: it loads the account, checks every tender, then writes one credit per
 * tender and spreads it over an OpenMap that carries what is still open from one tender to the
 * next.
 */
#include "payments/CustomerAccountRepository.h"

#include "core/enums/PaymentKind.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/RowCursor.h"
#include "data/SqlText.h"
#include "data/Statement.h"
#include "data/tables/AccountPaymentAllocationsTable.h"
#include "data/tables/AccountTransactionsTable.h"
#include "payments/PaymentErrors.h"
#include "payments/PaymentLimits.h"
#include "pos/RefusableTransaction.h"
#include "pos/TicketErrors.h"
#include "pos/TicketRefusal.h"
#include "sync/SyncWriteContext.h"

#include <algorithm>

namespace {

// Charges with what is still open of them, oldest first, found by id.
class OpenMap
{
public:
    // The index maps each charge id to its position in the list, so the list must not be reordered
    // or shortened without rebuilding the index, as dropSettled does.
    explicit OpenMap(const OpenCharges& charges)
        : m_charges(charges)
    {
        for (qsizetype i = 0; i < m_charges.size(); ++i)
            m_index.insert(m_charges[i].first, i);
    }

    [[nodiscard]] const OpenCharges& charges() const { return m_charges; }
    // An unknown id gives zero, just like a charge paid in full; contains() tells the two apart.
    [[nodiscard]] Money open(const QString& id) const
    {
        const auto found = m_index.constFind(id);
        return found == m_index.constEnd() ? Money::zero : m_charges[*found].second;
    }
    [[nodiscard]] bool contains(const QString& id) const { return m_index.contains(id); }
    // Keeps the charge in the list even at zero, so the indexed positions stay valid. It sets no
    // floor: the caller must not take off more than is open.
    void lower(const QString& id, Money amount)
    {
        const auto found = m_index.constFind(id);
        if (found != m_index.constEnd())
            m_charges[*found].second = m_charges[*found].second.minus(amount);
    }
    // Drops the charges with less than one minor unit left.
    void dropSettled()
    {
        OpenCharges kept;
        m_index.clear();
        for (const auto& charge : m_charges) {
            if (charge.second.amountMinor() >= 1) {
                // The size before the append is the position the charge is about to get.
                m_index.insert(charge.first, kept.size());
                kept.append(charge);
            }
        }
        m_charges = std::move(kept);
    }

private:
    OpenCharges m_charges;
    QHash<QString, qsizetype> m_index;
};

// How one tender is spread: the ticked charges first, in the order ticked, then the oldest.
OpenCharges planAllocation(const OpenMap& open, Money amount, const QStringList& selectedChargeIds)
{
    // Plans on a copy, so the caller's map stays as it was until the allocations are written. With
    // A 50, B 30 and C 40 open, oldest first, a tender of 60 with B ticked gives B 30 and A 30,
    // and C gets nothing.
    OpenMap copy = open;
    Money left = amount;
    OpenCharges planned;
    const auto step = [&](const QString& id) {
        const Money rest = copy.open(id);
        // Skips ids that are not open charges, charges already covered and everything once the
        // tender is used up. This lets a stale ticked id pass harmlessly.
        if (!copy.contains(id) || rest.amountMinor() <= 0 || left.amountMinor() <= 0)
            return;
        // The smaller of the two either settles the charge or uses up the tender, so neither can
        // go below zero.
        const Money portion = std::min(rest, left);
        auto found =
            std::find_if(planned.begin(), planned.end(), [&id](const auto& p) { return p.first == id; });
        if (found == planned.end())
            planned.append({id, portion});
        else
            found->second = found->second.plus(portion);
        copy.lower(id, portion);
        left = left.minus(portion);
    };
    for (const QString& id : selectedChargeIds)
        step(id);
    // Walks the ticked charges again too; those settled in the first loop have no rest in the copy
    // and are passed over.
    for (const auto& charge : open.charges())
        step(charge.first);
    return planned;
}

// Reads the method afresh inside the collection's transaction, because the one chosen on screen
// may have been deleted or deactivated since. Each refuse() must end the work: the lines after it
// use the value just checked.
void requireCollectionMethod(Connection& connection, const AppDatabase& database, const QString& methodId)
{
    const std::optional<PaymentMethod> method =
        connection.selectOne(database.paymentMethods(), u"WHERE id = ? AND deleted_at IS NULL", {methodId});
    if (!method)
        refuse(paymentErrors::methodNotFound());
    // A kind whose code the enum does not know is refused just like a missing method.
    const std::optional<PaymentKind> kind = enumByCodeOrNull<PaymentKind>(method->kind);
    if (!kind)
        refuse(paymentErrors::methodNotFound());
    if (!method->isActive)
        refuse(paymentErrors::methodInactive());
    if (*kind == PaymentKind::account)
        refuse(paymentErrors::methodNotAllowed());
}

// Adds debits and subtracts the other types: a DEBIT of 500 and a CREDIT of 200 give 300.
// Customers without live transactions have no entry in the result, so a reader must treat a
// missing id as a zero balance.
QHash<QString, Money> balancesOf(Connection& connection)
{
    QHash<QString, Money> balances;
    for (const ResultRow& row : connection.query(QStringLiteral(
             "SELECT customer_id, SUM(CASE type WHEN 'DEBIT' THEN amount ELSE -amount END) AS "
             "balance FROM account_transactions WHERE deleted_at IS NULL GROUP BY customer_id")))
        balances.insert(row.at(0).toText(), Money(row.at(1).toInteger()));
    return balances;
}

// Serves by its address as the scope of the list's statement key.
const char customerListScope = 0;

// Every live customer by name with its balance. Each customer is read straight into its place in
// a list sized beforehand: a customer is a large record, and building a list of them and then a
// second one (growing each as it goes) moved every customer several times over.
QList<CustomerWithBalance> customersWithBalances(Connection& connection, const AppDatabase& database)
{
    // Read before the customers, so each one can get its balance as soon as its row arrives.
    const QHash<QString, Money> balances = balancesOf(connection);
    QList<CustomerWithBalance> list;
    list.reserve(
        connection.queryValue(QStringLiteral("SELECT COUNT(*) FROM customers WHERE deleted_at IS NULL"))
            .toInteger());
    // The customers table is part of the key because the statement's text is built from that
    // table's layout.
    Statement& byName = connection.cachedStatement(
        StatementKey{&customerListScope, &database.customers(), 0, 0}, [&database] {
            return selectSql(database.customers().layout(),
                             u"WHERE deleted_at IS NULL ORDER BY name COLLATE NOCASE, id");
        });
    connection.forEachRow(byName, [&list, &balances](const RowCursor& cursor) {
        CustomerWithBalance& each =
            list.emplaceBack(CustomerWithBalance{CustomersTable::readRow(cursor), {}});
        // value() falls back to a default Money for a customer without live transactions.
        each.balance = balances.value(each.customer.id);
    });
    return list;
}

} // namespace

CustomerAccountRepository::CustomerAccountRepository(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

QCoro::Task<std::optional<Customer>> CustomerAccountRepository::getCustomer(QString customerId)
{
    return m_database.selectOne(m_database.customers(), QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                {customerId});
}

QCoro::Task<QList<CustomerWithBalance>> CustomerAccountRepository::listCustomersWithBalances()
{
    // The lambda refers to the database itself and not to this repository, so it is the database
    // that must outlive the task.
    const AppDatabase& db = m_database;
    return m_database.run([&db](Connection& connection) { return customersWithBalances(connection, db); });
}

QCoro::Task<QHash<QString, Money>> CustomerAccountRepository::customerBalances()
{
    return m_database.run([](Connection& connection) { return balancesOf(connection); });
}

QCoro::Task<Money> CustomerAccountRepository::queryCustomerBalance(QString customerId)
{
    return m_database.run(
        [customerId](Connection& connection) { return customerBalance(connection, customerId); });
}

QCoro::Task<std::optional<CustomerAccount>> CustomerAccountRepository::loadCustomerAccount(QString customerId)
{
    const AppDatabase& db = m_database;
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return m_database.run([&db, customerId](Connection& connection) {
        return ::loadCustomerAccount(connection, db, customerId);
    });
}

QCoro::Task<Result<Money>> CustomerAccountRepository::recordCollection(QString customerId,
                                                                       std::optional<QString> note,
                                                                       QList<CollectionTender> tenders,
                                                                       QStringList selectedChargeIds,
                                                                       QString userId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The arguments are moved into the lambda because the work may run after this call has
    // returned.
    return refusableTransaction<Money>(m_database, [&db, &writer, customerId = std::move(customerId),
                                                    note = std::move(note), tenders = std::move(tenders),
                                                    selected = std::move(selectedChargeIds),
                                                    userId = std::move(userId)](Connection& connection) {
        // Loaded within the transaction, so the open charges the plan relies on are read together
        // with the writes that change them.
        const std::optional<CustomerAccount> account = ::loadCustomerAccount(connection, db, customerId);
        if (!account)
            refuse(ticketErrors::customerNotFound());
        // Trimmed before it is measured, so spaces around the note do not count towards the limit.
        const QString trimmed = note.value_or(QString()).trimmed();
        if (trimmed.size() > maxNoteLength)
            refuse(paymentErrors::noteTooLong());
        // All tenders are checked before the first write. The method is looked up only for amounts
        // above 0, so an empty tender with no method chosen does not refuse the whole collection;
        // the loop below skips it as well.
        for (const CollectionTender& tender : tenders) {
            if (tender.amount > maxTenderAmount)
                refuse(paymentErrors::invalidAmount());
            if (tender.amount.amountMinor() > 0)
                requireCollectionMethod(connection, db, tender.methodId);
        }

        // One map serves all tenders. With a single charge of 100 open, tenders of 60 and 70
        // allocate 60 and then 40 to it, and the other 30 stays as unallocated credit.
        OpenMap open(account->openCharges);
        Money total;
        for (const CollectionTender& tender : tenders) {
            if (tender.amount.amountMinor() <= 0)
                continue;
            AccountTransactionsCompanion credit;
            credit.customerId = customerId;
            credit.type = QStringLiteral("CREDIT");
            credit.amount = tender.amount.amountMinor();
            credit.methodId = std::optional<QString>(tender.methodId);
            // A blank note is stored as none, not as an empty text.
            credit.description = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
            credit.userId = userId;
            // The credit comes first because its allocations need its id. It carries the full
            // tender, even when the plan covers only a part of it.
            const QString creditId = writer.recordUpsert(connection, db.accountTransactions(), credit);
            for (const auto& [debitId, amount] : planAllocation(open, tender.amount, selected)) {
                AccountPaymentAllocationsCompanion allocation;
                allocation.creditTxnId = creditId;
                allocation.debitTxnId = debitId;
                allocation.amount = amount.amountMinor();
                writer.recordUpsert(connection, db.accountPaymentAllocations(), allocation);
                // Lowered by what was just written, so the next tender sees only the rest.
                open.lower(debitId, amount);
            }
            open.dropSettled();
            total = total.plus(tender.amount);
        }
        // Zero when no tender was above 0; in that case nothing was written.
        return total;
    });
}

QCoro::Task<Result<QString>> CustomerAccountRepository::saveCustomer(CustomersCompanion changes,
                                                                     std::optional<QString> existingId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<QString>(m_database, [&db, &writer, changes = std::move(changes),
                                                      existingId](Connection& connection) mutable {
        // Checked first, so an update cannot bring changes to a customer that is deleted or was
        // never there.
        if (existingId) {
            const SqlValue found = connection.queryValue(
                QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND deleted_at IS NULL"), {*existingId});
            if (found.isNull())
                refuse(ticketErrors::customerNotFound());
        }
        // present() tells a field being set from one left alone. An update may leave the name out,
        // but a new customer cannot, and a name of spaces alone is refused in both cases.
        if (changes.name.present()) {
            const QString name = changes.name.value().trimmed();
            if (name.isEmpty())
                refuse(paymentErrors::invalidCustomer());
            changes.name = name;
        } else if (!existingId) {
            refuse(paymentErrors::invalidCustomer());
        }
        if (changes.type.present() && changes.type.value() != QLatin1String("PERSON") &&
            changes.type.value() != QLatin1String("COMPANY"))
            refuse(paymentErrors::invalidCustomer());
        // The field can be present and hold no value, which sets the customer to no limit and
        // passes. A given limit must lie between 0 and maxTenderAmount, both included.
        if (changes.creditLimit.present() && changes.creditLimit.value() &&
            (*changes.creditLimit.value() < 0 || Money(*changes.creditLimit.value()) > maxTenderAmount))
            refuse(paymentErrors::invalidCustomer());
        // Without an existing id the upsert creates the customer; with one it changes that row.
        return writer.recordUpsert(connection, db.customers(), changes, existingId);
    });
}

QCoro::Task<bool> CustomerAccountRepository::deleteCustomer(QString customerId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The balance check and the deletion share one transaction, so the decision rests on the
    // balance at that moment. A customer in credit is kept too, since the balance must be zero and
    // not merely free of debt.
    return m_database.transaction([&db, &writer, customerId](Connection& connection) {
        const SqlValue found = connection.queryValue(
            QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND deleted_at IS NULL"), {customerId});
        if (found.isNull() || !customerBalance(connection, customerId).isZero())
            return false;
        writer.softDeleteRow(connection, db.customers(), customerId);
        return true;
    });
}

QCoro::Task<QList<PaymentMethod>> CustomerAccountRepository::collectionMethods()
{
    // Leaves out what requireCollectionMethod would refuse as deleted, inactive or on account;
    // keep the two in step when the rule changes.
    return m_database.select(
        m_database.paymentMethods(),
        QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 AND kind <> 'ACCOUNT' "
                       "ORDER BY sort_order, name"));
}

LiveQuery* CustomerAccountRepository::watchCustomersWithBalances(
    QObject* receiver,
    std::function<void(const QList<CustomerWithBalance>&)> onList)
{
    const AppDatabase& db = m_database;
    // Allocations are not watched here: they only link credits to charges and do not alter a
    // balance.
    return m_database.watch(
        {db.customers(), db.accountTransactions()},
        [&db](Connection& connection) { return customersWithBalances(connection, db); }, receiver,
        std::move(onList));
}

LiveQuery* CustomerAccountRepository::watchCustomerAccountPage(
    QString customerId,
    QObject* receiver,
    std::function<void(const std::shared_ptr<const CustomerAccountPage>&)> onPage)
{
    const AppDatabase& db = m_database;
    // Allocations are watched as well, because they decide what is still open of each charge on
    // the page.
    return m_database.watch(
        {db.customers(), db.accountTransactions(), db.accountPaymentAllocations()},
        [&db, customerId](Connection& connection) -> std::shared_ptr<const CustomerAccountPage> {
            std::optional<CustomerAccountPage> page = loadCustomerAccountPage(connection, db, customerId);
            if (!page)
                return nullptr;
            return std::make_shared<const CustomerAccountPage>(std::move(*page));
        },
        receiver, std::move(onPage));
}
