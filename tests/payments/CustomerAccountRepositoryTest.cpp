/*
 * Tests customer accounts as a ledger: charges (DEBIT) raise a balance, collections (CREDIT) lower
 * it, and allocation rows record which charge a credit pays. charge() and collect() advance the
 * clock before they write, which fixes the order by age that the allocation depends on. The tests
 * then compare allocations, balances and available credit, check which requests are refused, and
 * follow the two watched views as the tables change.
 */
#include "payments/CustomerAccountRepository.h"

#include "MoneyFixture.h"

namespace {

class CustomerAccountRepositoryTest : public MoneyFixture
{
protected:
    // A charge as a ticket paid on account writes it.
    QString charge(const QString& customer, qint64 amount)
    {
        // Moves the clock so that two charges do not share a time; the oldest is the one written
        // first.
        m_clock->advance(1000);
        return write(m_database->accountTransactions(), {{QStringLiteral("customer_id"), customer},
                                                         {QStringLiteral("type"), QStringLiteral("DEBIT")},
                                                         {QStringLiteral("amount"), amount},
                                                         {QStringLiteral("user_id"), *userId}});
    }
    // Records one collection made up of one or more tenders. ticked holds the ids of charges to
    // settle first; what is left goes to the oldest open ones. The result is the sum received,
    // including any part that stays as credit.
    Result<Money> collect(const QString& customer,
                          const QList<CollectionTender>& tenders,
                          const QStringList& ticked = {})
    {
        m_clock->advance(1000);
        // The description is expected back as "Havale", so the spaces around it show that it is
        // trimmed.
        return awaitTask(
            m_accounts->recordCollection(customer, QStringLiteral(" Havale "), tenders, ticked, *userId));
    }
    CustomerAccount accountOf(const QString& customer)
    {
        // Dereferences the optional, so it may be used just for customers that exist; a deleted
        // one has to be looked up directly.
        return *awaitTask(m_accounts->loadCustomerAccount(customer));
    }
    // credit id -> (debit id, amount) of the stored allocations, in writing order.
    QList<std::pair<QString, qint64>> allocations()
    {
        QList<std::pair<QString, qint64>> rows;
        for (const ResultRow& row : query(QStringLiteral(
                 "SELECT debit_txn_id, amount FROM account_payment_allocations ORDER BY rowid")))
            rows.append({row.at(0).toText(), row.at(1).toInteger()});
        return rows;
    }
};

} // namespace

TEST_F(CustomerAccountRepositoryTest, ACollectionSettlesTheTickedChargesThenTheOldestAndKeepsTheRestAsCredit)
{
    const QString older = charge(customerId, 30);
    const QString newer = charge(customerId, 100);
    // The ticked newer charge takes 100 first, the older one 30, and 70 of the 200 stay
    // unallocated. 130 charged less 200 paid leaves -70, while the result is still the full 200.
    EXPECT_EQ(*collect(customerId, {{Money(200), cash.id}}, {newer}), Money(200));
    EXPECT_EQ(allocations(), (QList<std::pair<QString, qint64>>{{newer, 100}, {older, 30}}));
    const CustomerAccount ledger = accountOf(customerId);
    EXPECT_TRUE(ledger.openCharges.isEmpty());
    EXPECT_EQ(ledger.balance(), Money(-70));
    EXPECT_EQ(ledger.transactions.last().description, QStringLiteral("Havale"));
    EXPECT_EQ(ledger.transactions.last().methodId, cash.id);
    // The running balance after the last transaction must agree with the balance of the whole
    // account.
    EXPECT_EQ(ledger.runningBalances().value(ledger.transactions.last().id), Money(-70));
}

TEST_F(CustomerAccountRepositoryTest, SeveralTendersContinueWhereTheEarlierOnesStopped)
{
    const QString only = charge(customerId, 80);
    const QString settled = charge(customerId, 10);
    // The 10 goes to the ticked charge although the charge of 80 is older.
    ASSERT_TRUE(collect(customerId, {{Money(10), cash.id}}, {settled}).ok());
    // Two tenders, the second ticking the charge already settled: it receives nothing.
    EXPECT_EQ(
        *collect(customerId, {{Money(50), cash.id}, {Money(0), card.id}, {Money(50), card.id}}, {settled}),
        Money(100));
    EXPECT_EQ(allocations(), (QList<std::pair<QString, qint64>>{{settled, 10}, {only, 50}, {only, 30}}));
    // One credit from the first collection and two from the second. The balance is 90 charged less
    // 110 paid.
    EXPECT_EQ(count(QStringLiteral("account_transactions WHERE type = 'CREDIT'")), 3);
    EXPECT_EQ(accountOf(customerId).balance(), Money(-20));
}

TEST_F(CustomerAccountRepositoryTest, RefusedCollectionsWriteNothing)
{
    charge(customerId, 100);
    const PaymentMethod inactive = method(QStringLiteral("Eski"), QStringLiteral("CASH"), false);
    struct Case
    {
        const char* name;
        QString customer;
        QList<CollectionTender> tenders;
        QString code;
    };
    // In the last case the tender of 10 is valid by itself, but adding the second one goes past
    // the range of qint64. The collection is refused as a whole, so the 10 must not be written
    // either.
    const QList<Case> cases{
        {"an unknown customer", QStringLiteral("nobody"), {{Money(10), cash.id}}, "CUSTOMER_NOT_FOUND"},
        {"an unknown method", customerId, {{Money(10), QStringLiteral("nothing")}}, "METHOD_NOT_FOUND"},
        {"an inactive method", customerId, {{Money(10), inactive.id}}, "METHOD_INACTIVE"},
        {"paid on account", customerId, {{Money(10), account.id}}, "METHOD_NOT_ALLOWED"},
        {"an overflowing amount",
         customerId,
         {{Money(10), cash.id}, {Money(std::numeric_limits<qint64>::max()), cash.id}},
         "INVALID_AMOUNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so a write made by one case is not blamed on the next.
        const qint64 before = outboxCount();
        const Result<Money> result = collect(c.customer, c.tenders);
        // ASSERT, because error() is read next and needs a failed result.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(outboxCount(), before);
    }
    // The charge of 100 is still open after the refusals.
    EXPECT_EQ(accountOf(customerId).openCharges.size(), 1);
}

TEST_F(CustomerAccountRepositoryTest, TheListHoldsEveryLiveCustomerWithItsBalance)
{
    // Inactive but not deleted, so it stays in the list; the soft-deleted customer below does not.
    const QString passive = write(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("ayşe")},
                                                            {QStringLiteral("is_active"), false},
                                                            {QStringLiteral("credit_limit"), 5000}});
    const QString gone = customer(QStringLiteral("Zeki"));
    awaitTask(m_writer->softDeleteRow(m_database->customers(), gone));
    charge(customerId, 700);
    charge(passive, 300);
    const QList<CustomerWithBalance> list = awaitTask(m_accounts->listCustomersWithBalances());
    // ASSERT, because the indexes below need two entries.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].customer.id, passive); // case-insensitive: "ayşe" before "Demir"
    EXPECT_EQ(list[0].balance, Money(300));
    EXPECT_EQ(list[1].balance, Money(700));
    EXPECT_EQ(awaitTask(m_accounts->customerBalances()).size(), 2);
    EXPECT_FALSE(awaitTask(m_accounts->loadCustomerAccount(gone)).has_value());

    const QString fresh = customer(QStringLiteral("Yeni"), 100000);
    // A customer without transactions has an account too, with the whole limit available.
    const CustomerAccount empty = accountOf(fresh);
    EXPECT_TRUE(empty.openCharges.isEmpty());
    EXPECT_EQ(empty.availableCredit(), Money(100000));
    // The limit of 5000 less the 300 owed is 4700. A customer without a limit gets no figure,
    // which is not the same as zero.
    EXPECT_EQ(accountOf(passive).availableCredit(), Money(4700));
    EXPECT_EQ(accountOf(customerId).availableCredit(), std::nullopt);
}

TEST_F(CustomerAccountRepositoryTest, OnlyASettledCustomerCanBeDeleted)
{
    const QString owes = customer(QStringLiteral("Borçlu"));
    // One unit either way blocks the deletion: this customer's balance is 1, the next one's is -1.
    charge(owes, 1);
    const QString inCredit = customer(QStringLiteral("Alacaklı"));
    ASSERT_TRUE(collect(inCredit, {{Money(1), cash.id}}).ok());
    const QString settled = customer(QStringLiteral("Temiz"));
    charge(settled, 500);
    ASSERT_TRUE(collect(settled, {{Money(500), card.id}}).ok());

    EXPECT_FALSE(awaitTask(m_accounts->deleteCustomer(owes)));
    EXPECT_FALSE(awaitTask(m_accounts->deleteCustomer(inCredit)));
    EXPECT_FALSE(awaitTask(m_accounts->deleteCustomer(QStringLiteral("nobody"))));
    EXPECT_TRUE(awaitTask(m_accounts->deleteCustomer(settled)));
    EXPECT_FALSE(awaitTask(m_accounts->getCustomer(settled)).has_value());
    // Deleting the customer leaves the ledger in place: the debit and the credit of 500 are still
    // stored.
    EXPECT_EQ(count(QStringLiteral("account_transactions WHERE customer_id = '") + settled + "'"), 2);
}

TEST_F(CustomerAccountRepositoryTest, SavingACustomerChecksItsFields)
{
    CustomersCompanion person;
    person.name = QStringLiteral("  Ali Veli ");
    person.creditLimit = std::optional<qint64>(250000);
    // Without an id a customer is created and the new id returned; with one the existing row is
    // changed.
    const QString id = *awaitTask(m_accounts->saveCustomer(person, std::nullopt));
    EXPECT_EQ(awaitTask(m_accounts->getCustomer(id))->name, "Ali Veli");
    CustomersCompanion rename;
    // Just the phone is set, which is enough for an existing customer. A new one needs a name, as
    // the empty companion in the list below shows.
    rename.phone = std::optional<QString>(QStringLiteral("0532"));
    EXPECT_EQ(*awaitTask(m_accounts->saveCustomer(rename, id)), id);
    EXPECT_EQ(awaitTask(m_accounts->getCustomer(id))->phone, QStringLiteral("0532"));

    CustomersCompanion blank;
    blank.name = QStringLiteral("   ");
    CustomersCompanion negative;
    negative.name = QStringLiteral("X");
    negative.creditLimit = std::optional<qint64>(-1);
    CustomersCompanion strangeType;
    strangeType.name = QStringLiteral("X");
    strangeType.type = QStringLiteral("ROBOT");
    // A name of spaces, a negative limit, an unknown type and no name at all share one error code.
    for (const CustomersCompanion& bad : {blank, negative, strangeType, CustomersCompanion()})
        EXPECT_EQ(awaitTask(m_accounts->saveCustomer(bad, std::nullopt)).error().code, "INVALID_CUSTOMER");
    // The same change was accepted above with a known id, so here it is the id that is refused.
    EXPECT_EQ(awaitTask(m_accounts->saveCustomer(rename, QStringLiteral("nobody"))).error().code,
              "CUSTOMER_NOT_FOUND");
}

TEST_F(CustomerAccountRepositoryTest, TheAccountListFollowsItsTables)
{
    QObject receiver;
    QList<CustomerWithBalance> latest;
    int runs = 0;
    m_accounts->watchCustomersWithBalances(&receiver, [&](const QList<CustomerWithBalance>& list) {
        latest = list;
        ++runs;
    });
    // The first list must arrive before the payment, or the second wait could not tell an update
    // from the initial load.
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    const QString ticket = ticketOf({900});
    PaymentOptions options;
    options.customerId = customerId;
    ASSERT_TRUE(pay(account, 900, ticket, options).ok());
    // Waits for the balance and not for a number of runs, so the test does not depend on how often
    // one payment makes the list reload.
    ASSERT_TRUE(waitUntil([&] { return !latest.isEmpty() && latest[0].balance == Money(900); }));
}

TEST_F(CustomerAccountRepositoryTest, TheAccountPageShowsWhatTheWholeLedgerHolds)
{
    const QString ticket = ticketOf({900});
    PaymentOptions options;
    options.customerId = customerId;
    ASSERT_TRUE(pay(account, 900, ticket, options).ok());
    const QString later = charge(customerId, 300);
    // Soft-deleted at once, so its 50 must be missing from the balance and from the movements.
    const QString gone = charge(customerId, 50);
    awaitTask(m_writer->softDeleteRow(m_database->accountTransactions(), gone));
    // A second customer with a charge and a credit, whose rows must not appear on the page.
    const QString other = customer(QStringLiteral("Başka"));
    charge(other, 70);
    ASSERT_TRUE(collect(other, {{Money(70), cash.id}}).ok());
    // 300 to the later charge, 200 to the ticket's; the later charge's allocation is withdrawn, so
    // those 300 settle the oldest charge instead.
    ASSERT_TRUE(collect(customerId, {{Money(500), cash.id}}, {later}).ok());
    const QString withdrawn =
        value(QStringLiteral("SELECT id FROM account_payment_allocations WHERE debit_txn_id = ?"), {later})
            .toText();
    awaitTask(m_writer->softDeleteRow(m_database->accountPaymentAllocations(), withdrawn));

    QObject receiver;
    // Null until the first page arrives and null again once the customer is deleted; the waits
    // below rely on both.
    std::shared_ptr<const CustomerAccountPage> page;
    m_accounts->watchCustomerAccountPage(
        customerId, &receiver,
        [&](const std::shared_ptr<const CustomerAccountPage>& shown) { page = shown; });
    ASSERT_TRUE(waitUntil([&] { return page != nullptr; }));
    EXPECT_EQ(page->customer.id, customerId);
    // 900 + 300 charged less 500 paid is 700. The ticket's charge has 900 - 200 - 300 = 400 open,
    // and the later one its full 300 again.
    EXPECT_EQ(page->balance(), Money(700));
    EXPECT_EQ(page->openChargeCount, 2);
    ASSERT_EQ(page->movements.size(), 3U);
    const AccountMovement& charged = page->movements[0];
    EXPECT_EQ(charged.ticketId, ticket);
    EXPECT_FALSE(charged.ticketNumber.isEmpty());
    EXPECT_EQ(charged.open, Money(400));
    EXPECT_EQ(page->movements[1].open, Money(300));
    // A credit has no open amount at all, which differs from an open amount of zero.
    EXPECT_EQ(page->movements[2].open, std::nullopt);
    EXPECT_EQ(page->movements[2].description, QStringLiteral("Havale"));

    // Row by row the same as the ledger the statement and the collection read.
    const CustomerAccount whole = accountOf(customerId);
    const QHash<QString, Money> running = whole.runningBalances();
    // The open charges are pairs of charge id and amount; as a hash they can be looked up row by
    // row.
    const QHash<QString, Money> open(whole.openCharges.begin(), whole.openCharges.end());
    // ASSERT on the size, because the loop uses one index for both lists.
    ASSERT_EQ(qsizetype(page->movements.size()), whole.transactions.size());
    for (qsizetype i = 0; i < whole.transactions.size(); ++i) {
        const AccountTransaction& kept = whole.transactions[i];
        const AccountMovement& shown = page->movements[std::size_t(i)];
        SCOPED_TRACE(kept.id.toStdString());
        EXPECT_EQ(shown.id, kept.id);
        EXPECT_EQ(shown.createdAt, kept.createdAt);
        EXPECT_EQ(shown.debit, isDebit(kept));
        EXPECT_EQ(shown.amount, Money(kept.amount));
        EXPECT_EQ(shown.methodId, kept.methodId);
        EXPECT_EQ(shown.balanceAfter, running.value(kept.id));
        // A transaction that is not among the open charges must show no open amount.
        EXPECT_EQ(shown.open,
                  open.contains(kept.id) ? std::optional<Money>(open.value(kept.id)) : std::nullopt);
        // Rows written by charge() belong to no ticket, so their ticket number must be empty.
        EXPECT_EQ(shown.ticketNumber, kept.ticketId ? whole.ticketNumbers.value(*kept.ticketId) : QString());
    }

    // The page follows a collection; a deleted customer has none.
    ASSERT_TRUE(collect(customerId, {{Money(700), card.id}}).ok());
    ASSERT_TRUE(waitUntil([&] { return page && page->openChargeCount == 0; }));
    EXPECT_EQ(page->balance(), Money::zero);
    ASSERT_TRUE(awaitTask(m_accounts->deleteCustomer(customerId)));
    EXPECT_TRUE(waitUntil([&] { return page == nullptr; }));
}
