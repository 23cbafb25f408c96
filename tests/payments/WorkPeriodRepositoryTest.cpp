/*
 * Exercises the opening and closing of business days and the cash movements between them, on a
 * database whose clock moves only when a test moves it. Sales are written as real tickets and
 * payments, a close then gathers them into a stored report, and the tests read that report back
 * from the closed period instead of trusting the call's return value. The order of clock steps
 * matters, since a row's time decides which close it falls into. Amounts are integers in
 * hundredths of the currency unit.
 */
#include "payments/WorkPeriodRepository.h"

#include "MoneyFixture.h"
#include "reports/ZReport.h"

namespace {

class WorkPeriodRepositoryTest : public MoneyFixture
{
protected:
    // A takeaway ticket of one line, paid in full.
    QString sale(qint64 price, const PaymentMethod& by)
    {
        const QString ticket = ticketOf({price});
        // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pay(by, price, ticket).ok());
        return ticket;
    }
    // Takes the result apart without checking it, so it suits only an opening that must succeed;
    // the test of a refused amount calls the repository itself.
    OpenDayResult openDay(qint64 floatMinor = 0)
    {
        return *awaitTask(m_days->openDay(*userId, Money(floatMinor)));
    }
    // The stored report of a close that must succeed.
    ZReport close(std::optional<qint64> counted = std::nullopt)
    {
        // A minute passes first, so that what the test has just written lies clearly before the
        // end of the day being closed.
        m_clock->advance(60'000);
        const Result<CloseDayResult> result = awaitTask(
            m_days->closeDay(counted ? std::optional<Money>(Money(*counted)) : std::nullopt, *userId));
        // Throwing ends the test at once, where a non-fatal check would run on into reading a
        // report that does not exist.
        if (!result.ok())
            throw std::runtime_error(result.error().code.toStdString());
        // A close can succeed as a call and still be blocked by open tickets, so the outcome held
        // inside the result needs its own check.
        const auto* done = std::get_if<CloseDayDone>(&*result);
        if (!done)
            throw std::runtime_error("the close was blocked");
        // The end of a day lies one millisecond past the time of its close. Moving on puts the
        // test's next rows after that end and so into the next day.
        m_clock->advance(60'000);
        return *zReportOf(done->period);
    }
    qint64 movementCount() { return count(QStringLiteral("cash_movements")); }
    qint64 late(const ZReport& report) { return report.late.tickets; }
};

// Another device of the branch writing into the same database, with a clock of its own: what
// reaches the main register through synchronisation.
struct OtherDevice
{
    OtherDevice(AppDatabase& database, const QString& branchId, qint64 nowMs)
        : clock(std::make_shared<ManualClock>(nowMs))
        , writer(database,
                 DeviceIdentity{QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000dd"), branchId},
                 OutboxTarget::hub,
                 clock)
        , tickets(database, writer)
        , payments(tickets)
        , days(database, writer, DeviceMode::terminal)
    {
    }
    // Members are initialised in the order they are declared here: the writer takes the clock, the
    // tickets take the writer and the payments take the tickets. Moving the clock below the writer
    // would hand the writer an empty pointer.
    std::shared_ptr<ManualClock> clock;
    SyncWriteContext writer;
    TicketService tickets;
    PaymentService payments;
    WorkPeriodRepository days;
};

} // namespace

TEST_F(WorkPeriodRepositoryTest, OpeningADaySaysWhetherItOpenedOne)
{
    const OpenDayResult first = openDay(0);
    EXPECT_TRUE(first.opened);
    EXPECT_EQ(first.period.openedBy, *userId);
    // A float of zero leaves no movement behind; only a positive one is written as OPENING_FLOAT.
    EXPECT_EQ(movementCount(), 0);
    // With a day already open the call hands back that day, and the 5000 passed along is dropped
    // instead of being added as a second float.
    const OpenDayResult again = openDay(5000);
    EXPECT_FALSE(again.opened);
    EXPECT_EQ(again.period.id, first.period.id);
    EXPECT_EQ(movementCount(), 0);
    // The amount is checked even though a day is open and the float would not be used.
    EXPECT_EQ(awaitTask(m_days->openDay(*userId, Money(-1))).error().code, "INVALID_AMOUNT");

    close();
    // The smallest float that counts: 1 gives the table its first and only row, as neither 0 nor
    // the ignored 5000 wrote one.
    const OpenDayResult next = openDay(1);
    EXPECT_TRUE(next.opened);
    EXPECT_NE(next.period.id, first.period.id);
    EXPECT_EQ(value(QStringLiteral("SELECT type || ':' || amount FROM cash_movements")).toText(),
              "OPENING_FLOAT:1");
}

TEST_F(WorkPeriodRepositoryTest, ACashMovementOpensTheDayItNeeds)
{
    // No day is open yet, so the movement has to open one in the name of the same user and attach
    // itself to it. The spaces around the reason are there to be trimmed.
    const QString id = *awaitTask(
        m_days->addCashMovement(Money(2500), QStringLiteral(" Bozuk para "), QStringLiteral("IN"), *userId));
    const std::optional<WorkPeriod> day = awaitTask(m_days->currentWorkPeriod());
    ASSERT_TRUE(day);
    EXPECT_EQ(day->openedBy, *userId);
    const ResultRow row =
        query(QStringLiteral("SELECT work_period_id, reason FROM cash_movements WHERE id = ?"), {id}).first();
    EXPECT_EQ(row.at(0).toText(), day->id);
    EXPECT_EQ(row.at(1).toText(), "Bozuk para");
    EXPECT_EQ(movementCount(), 1);

    // Each pair breaks one rule: zero, a negative amount, an amount too large to accept, a type
    // reserved for the opening of a day, and an unknown type. The count afterwards shows that no
    // refused movement left a row.
    for (const auto& [amount, type] :
         QList<std::pair<qint64, QString>>{{0, "IN"},
                                           {-100, "OUT"},
                                           {std::numeric_limits<qint64>::max(), "OUT"},
                                           {100, "OPENING_FLOAT"},
                                           {100, "x"}})
        EXPECT_FALSE(awaitTask(m_days->addCashMovement(Money(amount), std::nullopt, type, *userId)).ok())
            << type.toStdString();
    EXPECT_EQ(movementCount(), 1);
}

TEST_F(WorkPeriodRepositoryTest, OpenTicketsBlockTheCloseAndNothingIsWritten)
{
    openDay(1000);
    const QString ticket = ticketOf({1500});
    // A ticket whose bill was requested is still unpaid and must block the close like any other
    // open one.
    ok(m_service->requestBill(ticket, true, userId));
    // Taken after the ticket and its bill were written, so that a later difference could come only
    // from the attempted close.
    const qint64 outbox = outboxCount();
    const Result<CloseDayResult> result = awaitTask(m_days->closeDay(Money(1000), *userId));
    // Being blocked is an ordinary outcome, not an error: the result is ok and carries the number
    // of open tickets.
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(std::holds_alternative<CloseDayBlocked>(*result));
    EXPECT_EQ(std::get<CloseDayBlocked>(*result).openTickets, 1);
    EXPECT_EQ(outboxCount(), outbox);
    EXPECT_TRUE(awaitTask(m_days->currentWorkPeriod()).has_value());
}

TEST_F(WorkPeriodRepositoryTest, ClosesAreNumberedAndTheirRangesAbut)
{
    // Sales before any day was opened belong to the first close.
    sale(1200, cash);
    m_clock->advance(1000);
    const WorkPeriod first = openDay(5000).period;
    sale(3000, card);
    const ZReport z1 = close(8000);
    EXPECT_EQ(z1.zNo, 1);
    // The report starts at the opening of the day, yet it counts the ticket sold a second earlier:
    // 1200 + 3000 = 4200 from two tickets.
    EXPECT_EQ(z1.from, first.openedAt);
    EXPECT_EQ(z1.tickets, 2);
    EXPECT_EQ(z1.revenue, 4200);
    // Only cash counts towards the drawer: the float of 5000 plus the cash sale of 1200 makes
    // 6200, and the card sale of 3000 stays out. Counting 8000 leaves a surplus of 1800.
    EXPECT_EQ(z1.cashValue("expected"), 6200);
    EXPECT_EQ(z1.cashValue("difference"), 1800);
    EXPECT_EQ(z1.openedBy, "—");
    const qint64 firstEnd = awaitTask(m_days->lastCloseTime());
    EXPECT_EQ(z1.to, firstEnd);

    sale(700, cash);
    const ZReport z2 = close();
    EXPECT_EQ(z2.zNo, 2);
    // No day was opened for this sale, so the range starts where the last close ended, with no gap
    // and no overlap.
    EXPECT_EQ(z2.from, firstEnd);
    EXPECT_EQ(z2.tickets, 1);
    EXPECT_EQ(z2.revenue, 700);
    // An uncounted drawer keeps its key with no value, which differs from a count of zero. The
    // foreign currency key is left out altogether when no such money was taken.
    EXPECT_FALSE(z2.cashValue("counted").has_value());
    EXPECT_TRUE(z2.hasCashKey("counted"));
    EXPECT_FALSE(z2.hasCashKey("foreignStore"));

    // A deleted closed period counts neither for the number nor for the start of the next day.
    const QString lastId = value(QStringLiteral("SELECT id FROM work_periods WHERE z_no = 2")).toText();
    // With period 2 deleted, the end of period 1 is the last close again. The next close therefore
    // takes number 2 once more and covers both the 700 sale and the new 100 sale.
    awaitTask(m_writer->softDeleteRow(m_database->workPeriods(), lastId));
    EXPECT_EQ(awaitTask(m_days->lastCloseTime()), firstEnd);
    sale(100, cash);
    const ZReport again = close();
    EXPECT_EQ(again.zNo, 2);
    EXPECT_EQ(again.from, firstEnd);
    EXPECT_EQ(again.tickets, 2);
}

TEST_F(WorkPeriodRepositoryTest, ARowStampedExactlyAtTheCloseIsCountedOnce)
{
    openDay();
    const QString before = ticketOf({1000});
    m_clock->advance(60'000);
    const qint64 closeNow = m_clock->nowMs();
    // Paid in the very millisecond of the close that follows, the edge case this test is about.
    ASSERT_TRUE(pay(cash, 1000, before).ok());
    // Calls the repository directly because the helper would advance the clock and pull payment
    // and close apart.
    ASSERT_TRUE(awaitTask(m_days->closeDay(std::nullopt, *userId)).ok());
    const qint64 closedAt = awaitTask(m_days->lastCloseTime());
    // The end is exclusive, so it is set one past the current time; with an end equal to the
    // payment's own time, that payment would fall outside its day.
    EXPECT_EQ(closedAt, closeNow + 1);
    // The next sale, stamped at the close's end, belongs to the next day only.
    m_clock->set(closedAt);
    sale(2000, cash);
    const ZReport second = close();

    // Read only after the second close, to show that the first report was not changed by it.
    const ZReport first = *zReportOf(
        *awaitTask(m_database->selectOne(m_database->workPeriods(), QStringLiteral("WHERE z_no = 1"))));
    EXPECT_EQ(first.revenue, 1000);
    EXPECT_EQ(first.cashValue("sales"), 1000);
    EXPECT_EQ(first.to, closedAt);
    EXPECT_EQ(second.from, closedAt);
    EXPECT_EQ(second.revenue, 2000);
    EXPECT_EQ(second.cashValue("sales"), 2000);
}

TEST_F(WorkPeriodRepositoryTest, ACloseWithoutAnOpenDayNeedsSomethingToClose)
{
    openDay();
    close();
    const qint64 outbox = outboxCount();
    // Nothing is open and nothing was sold since the last close, so there is nothing to report;
    // the call fails and queues no change for other devices.
    const Result<CloseDayResult> empty = awaitTask(m_days->closeDay(std::nullopt, *userId));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, "NO_OPEN_DAY");
    EXPECT_EQ(outboxCount(), outbox);

    // A sale after the close, with no day opened: the close opens and closes one.
    sale(900, card);
    const ZReport z = close();
    EXPECT_EQ(z.zNo, 2);
    EXPECT_EQ(z.revenue, 900);
    // The day that the close opened for itself carries the closing user as its opener too.
    EXPECT_EQ(
        value(QStringLiteral("SELECT opened_by || closed_by FROM work_periods WHERE z_no = 2")).toText(),
        *userId + *userId);
}

TEST_F(WorkPeriodRepositoryTest, OnlyTheMainRegisterClosesAndParallelDaysCloseIntoOne)
{
    // The terminal opened a day of its own while apart from the main register, which opened one
    // too; the terminal's day arrives now.
    openDay(3000);
    OtherDevice terminal(*m_database, branchId, m_clock->nowMs() + 1000);
    // Written as a plain row, because openDay returns a day that is already open instead of adding
    // a second one beside it.
    const QString parallel = awaitTask(terminal.writer.recordUpsert(
        m_database->workPeriods(), ValueMap{{QStringLiteral("opened_at"), terminal.clock->nowMs()},
                                            {QStringLiteral("opened_by"), *userId}}));
    awaitTask(terminal.writer.recordUpsert(m_database->cashMovements(),
                                           ValueMap{{QStringLiteral("work_period_id"), parallel},
                                                    {QStringLiteral("type"), QStringLiteral("OPENING_FLOAT")},
                                                    {QStringLiteral("amount"), 2000},
                                                    {QStringLiteral("user_id"), *userId}}));
    // Moves the main register past the opening time of the terminal's day, which lies one second
    // ahead.
    m_clock->advance(2000);
    ASSERT_TRUE(
        awaitTask(m_days->addCashMovement(Money(500), std::nullopt, QStringLiteral("OUT"), *userId)).ok());
    sale(1000, cash);

    const qint64 outbox = outboxCount();
    // The refusal depends on the device's mode, not on the data: the main register closes the same
    // database a few lines further down.
    const Result<CloseDayResult> refused = awaitTask(terminal.days.closeDay(std::nullopt, *userId));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "CLOSE_ON_MAIN_REGISTER");
    EXPECT_EQ(outboxCount(), outbox);

    const ZReport z = close();
    EXPECT_EQ(z.zNo, 1);
    // Both floats are added, 3000 + 2000 = 5000. With the cash sale of 1000 in and the movement of
    // 500 out, 5500 is expected.
    EXPECT_EQ(z.cashValue("opening"), 5000);
    EXPECT_EQ(z.cashValue("expected"), 5500);
    // Of the two open days one remains; the other is marked deleted, and its movements now point
    // to the survivor, so no float is left hanging on a deleted day.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM work_periods WHERE deleted_at IS NULL")).toInteger(),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT work_period_id) FROM cash_movements")).toInteger(),
              1);
    EXPECT_FALSE(awaitTask(m_days->currentWorkPeriod()).has_value());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM work_periods WHERE z_no IS NOT NULL")).toInteger(),
              1);
}

TEST_F(WorkPeriodRepositoryTest, RowsThatArriveAfterTheirDayWasClosedCountInTheNextClose)
{
    openDay();
    sale(1000, cash);
    // Read before the close moves the clock on. The terminal starts 10 ms after this moment, which
    // places its rows inside the first day although they are written after its close.
    const qint64 offlineSince = m_clock->nowMs();
    const ZReport z1 = close();
    EXPECT_EQ(z1.revenue, 1000);

    // A terminal was offline during the first day: its sale, its collection and its cash
    // movement into the day now closed reach this register only now.
    OtherDevice terminal(*m_database, branchId, offlineSince + 10);
    const QString ticket = ok(terminal.tickets.openTicket(TicketType::takeaway, userId));
    // Two pieces at 1500 each make the 3000 that is then paid by card.
    ok(terminal.tickets.addExternalItem(ticket, kebab.id, QStringLiteral("Döner"), Quantity(2000),
                                        Money(1500), userId));
    ASSERT_TRUE(awaitTask(terminal.payments.recordPayment(card, Money(3000), ticket, userId)).ok());
    // The movement names the closed day itself, so it has to be picked up although its own period
    // already has a report.
    const QString dayOne = value(QStringLiteral("SELECT id FROM work_periods WHERE z_no = 1")).toText();
    awaitTask(terminal.writer.recordUpsert(m_database->cashMovements(),
                                           ValueMap{{QStringLiteral("work_period_id"), dayOne},
                                                    {QStringLiteral("type"), QStringLiteral("IN")},
                                                    {QStringLiteral("amount"), 400},
                                                    {QStringLiteral("user_id"), *userId}}));
    CustomerAccountRepository terminalAccounts(*m_database, terminal.writer);
    ASSERT_TRUE(awaitTask(terminalAccounts.recordCollection(customerId, std::nullopt, {{Money(250), cash.id}},
                                                            {}, *userId))
                    .ok());

    // The live day already shows them.
    const DayData live = awaitTask(m_days->loadDayData());
    EXPECT_EQ(live.summary.late.tickets, 1);
    EXPECT_EQ(live.drawer.cashIn, Money(400));

    sale(200, cash);
    const ZReport z2 = close();
    EXPECT_EQ(z2.tickets, 2);
    // The new sale of 200 and the late ticket of 3000 share one revenue figure; the late part is
    // also reported on its own, so the total can be explained.
    EXPECT_EQ(z2.revenue, 3200);
    EXPECT_EQ(late(z2), 1);
    EXPECT_EQ(z2.late.revenue, 3000);
    EXPECT_EQ(z2.late.payments, 3000);
    EXPECT_EQ(z2.late.collections, 250);
    EXPECT_EQ(z2.cashValue("in"), 400);
    EXPECT_EQ(z2.cashValue("collections"), 250);
    // The late card payment of 3000 is missing on purpose: it raises the revenue but puts nothing
    // in the drawer.
    EXPECT_EQ(z2.cashValue("expected"), 200 + 400 + 250);

    // Counted once: the next close does not count them again.
    sale(50, cash);
    const ZReport z3 = close();
    EXPECT_EQ(z3.revenue, 50);
    EXPECT_EQ(late(z3), 0);
    EXPECT_EQ(z3.cashValue("in"), 0);
    EXPECT_TRUE(z3.collections.isEmpty());
}

TEST_F(WorkPeriodRepositoryTest, TheDrawerCountsForeignCashAndEveryCashMethod)
{
    openDay(10000);
    // A second method of the cash kind. The collection is booked on it and the method is then
    // switched off, yet its 700 must still be found in the drawer.
    const PaymentMethod oldCash = method(QStringLiteral("Eski kasa"), QStringLiteral("CASH"));
    write(m_database->accountTransactions(), {{QStringLiteral("customer_id"), customerId},
                                              {QStringLiteral("type"), QStringLiteral("DEBIT")},
                                              {QStringLiteral("amount"), 5000},
                                              {QStringLiteral("user_id"), *userId}});
    ASSERT_TRUE(awaitTask(m_accounts->recordCollection(customerId, std::nullopt, {{Money(700), oldCash.id}},
                                                       {}, *userId))
                    .ok());
    write(m_database->paymentMethods(), {{QStringLiteral("is_active"), false}}, oldCash.id);

    // 20.00 EUR handed over at 40.0 for a bill of 750.00: 50.00 in change.
    const QString ticket = ticketOf({75000});
    PaymentOptions euros;
    euros.foreignTender = ForeignTender{Money(2000), QStringLiteral("EUR"), 40.0};
    ASSERT_EQ(*pay(cash, 80000, ticket, euros), (TenderSplit{Money(75000), Money(5000)}));
    const QString other = ticketOf({2000});
    PaymentOptions dollars;
    dollars.foreignTender = ForeignTender{Money(100), QStringLiteral("USD"), 30.0};
    ASSERT_TRUE(pay(cash, 1000, other, dollars).ok());
    // That payment is withdrawn: its foreign notes are no longer expected.
    write(m_database->payments(), {{QStringLiteral("status"), QStringLiteral("VOID")}},
          value(QStringLiteral("SELECT id FROM payments WHERE ticket_id = ?"), {other}).toText());

    const DayData day = awaitTask(m_days->loadDayData());
    const CashDrawer& drawer = day.drawer;
    EXPECT_EQ(drawer.opening, Money(10000));
    EXPECT_EQ(drawer.sales, Money(75000));
    EXPECT_EQ(drawer.collections, Money(700));
    EXPECT_EQ(drawer.foreignStore, Money(80000));
    EXPECT_EQ(drawer.foreignCash, (ForeignAmounts{{QStringLiteral("EUR"), Money(2000)}}));
    // The change went out of the drawer in the store currency.
    EXPECT_EQ(drawer.expected(), Money(10000 + 700 - 5000));
    // The first ticket was settled in full, so the open one is the second, whose payment was
    // withdrawn.
    EXPECT_EQ(day.openTicketCount, 1);
}

TEST_F(WorkPeriodRepositoryTest, AnEmptyDayStillStoresAllFourChannels)
{
    openDay();
    const ZReport z = close();
    // Channels are listed even without a ticket, in a fixed order from dineIn to online, whereas
    // the payments list holds nothing when no payment was made.
    ASSERT_EQ(z.channels.size(), 4);
    EXPECT_EQ(z.channels[0].name, "dineIn");
    EXPECT_EQ(z.channels[3].name, "online");
    EXPECT_EQ(z.channels[3].tickets, 0);
    EXPECT_TRUE(z.payments.isEmpty());
    EXPECT_EQ(z.cash.size(), 8);
}

TEST_F(WorkPeriodRepositoryTest, TheLiveDayFollowsItsTables)
{
    QObject receiver;
    std::optional<DayData> latest;
    m_days->watchDayData(&receiver, [&](const DayData& day) { latest = day; });
    // The first report has to come without any change to the tables, as nothing has been written
    // yet.
    ASSERT_TRUE(waitUntil([&] { return latest.has_value(); }));
    EXPECT_FALSE(latest->period.has_value());
    EXPECT_TRUE(latest->movements.isEmpty());
    openDay(2500);
    sale(1500, cash);
    // Waits for the sale, the last thing written. Waiting for the period alone could stop at a
    // report made between the opening and the sale.
    ASSERT_TRUE(waitUntil([&] { return latest->summary.revenue == Money(1500); }));
    EXPECT_TRUE(latest->period.has_value());
    EXPECT_EQ(latest->drawer.expected(), Money(4000));
    // The one movement is the float of 2500; a cash sale reaches the drawer through its payment
    // and adds no movement.
    EXPECT_EQ(latest->movements.size(), 1);
}
