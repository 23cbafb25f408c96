// Random days at a till, from a fixed seed: tickets with several lines, complimentary lines and
// discounts, paid in split tenders (cash with change, card, on account), cash put in and taken
// out, collections from account customers, and now and then a sale from a device that was
// offline while its day was closed. Every close must balance, and over all days no money may
// appear or vanish.
#include "MoneyFixture.h"
#include "payments/WorkPeriodRepository.h"
#include "reports/ZReport.h"

#include <random>

namespace {

class WorkPeriodPropertyTest : public MoneyFixture
{
protected:
    qint64 between(qint64 low, qint64 high)
    {
        return std::uniform_int_distribution<qint64>(low, high)(m_rng);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    void pause() { m_clock->advance(between(1, 20) * 60'000); }

    // One ticket through the till; returns what it cost.
    qint64 ticket(TicketService& tickets, PaymentService& payments)
    {
        const QString id = ok(tickets.openTicket(TicketType::takeaway, userId, int(between(1, 6))));
        const int lines = int(between(1, 4));
        for (int i = 0; i < lines; ++i)
            ok(tickets.addExternalItem(id, kebab.id, QStringLiteral("Ürün"), Quantity(1000 * between(1, 3)),
                                       Money(between(50, 5000) * 10), userId));
        if (chance(30)) {
            ok(tickets.sendToKitchen(id, userId));
            const QString line = snapshot(id).normalItems().first().id;
            ok(tickets.correctItem(line, TicketItemKind::gift, Quantity(1000), QStringLiteral("ikram"),
                                   userId));
        }
        if (chance(30)) {
            const Money subtotal = snapshot(id).totals.subtotal;
            if (chance(50))
                ok(tickets.setDiscount(id, Money(subtotal.amountMinor() / 4), std::nullopt, userId));
            else
                ok(tickets.setDiscount(id, std::nullopt, std::nullopt, userId, between(100, 2500)));
        }
        const qint64 total = snapshot(id).remainingDue().amountMinor();
        qint64 remaining = total;
        while (remaining > 0) {
            pause();
            const int kind = int(between(0, 2));
            const bool last = remaining < 200 || chance(40);
            qint64 part = last ? remaining : between(1, remaining - 1);
            PaymentOptions options;
            const PaymentMethod* by = &card;
            if (kind == 0) {
                by = &cash;
                m_cashTaken += part;
                if (last)
                    part += between(0, 3) * 1000; // handed over more: change
            } else if (kind == 2) {
                by = &account;
                options.customerId = m_customers[size_t(between(0, 1))];
                m_charged += part;
            }
            const Result<TenderSplit> split =
                awaitTask(payments.recordPayment(*by, Money(part), id, userId, std::move(options)));
            EXPECT_TRUE(split.ok()) << split.error().code.toStdString();
            remaining -= split->applied.amountMinor();
        }
        EXPECT_EQ(status(id), "CLOSED");
        return total;
    }

    std::mt19937_64 m_rng{20240501};
    std::array<QString, 2> m_customers;
    qint64 m_cashTaken = 0;
    qint64 m_charged = 0;
};

} // namespace

TEST_F(WorkPeriodPropertyTest, EveryCloseBalancesAndNoMoneyAppearsOrVanishes)
{
    m_customers = {customerId, customer(QStringLiteral("Kaya İnşaat"))};
    auto offlineClock = std::make_shared<ManualClock>();
    SyncWriteContext offlineWriter(
        *m_database, DeviceIdentity{QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000ee"), branchId},
        OutboxTarget::hub, offlineClock);
    TicketService offlineTickets(*m_database, offlineWriter);
    PaymentService offlinePayments(offlineTickets);

    qint64 soldTotal = 0;
    qint64 collectedTotal = 0;
    qint64 lateTotal = 0;
    qint64 reportedRevenue = 0;
    qint64 reportedPayments = 0;
    qint64 reportedLate = 0;
    qint64 lastCloseEnd = 0;
    for (int day = 0; day < 12; ++day) {
        SCOPED_TRACE(day);
        qint64 drawer = 0;
        if (chance(80)) {
            const qint64 opening = chance(25) ? 0 : between(1, 30) * 1000;
            ASSERT_TRUE(awaitTask(m_days->openDay(*userId, Money(opening))).ok());
            drawer += opening;
        }
        m_cashTaken = 0;
        const int tickets = int(between(1, 7));
        for (int i = 0; i < tickets; ++i) {
            soldTotal += ticket(*m_service, *m_payments);
            if (chance(20)) {
                const bool in = chance(50);
                const qint64 amount = between(1, 50) * 100;
                ASSERT_TRUE(awaitTask(m_days->addCashMovement(
                                          Money(amount), QStringLiteral("kasa"),
                                          in ? QStringLiteral("IN") : QStringLiteral("OUT"), *userId))
                                .ok());
                drawer += in ? amount : -amount;
            }
            if (chance(15)) {
                const bool inCash = chance(50);
                const qint64 amount = between(1, 40) * 250;
                const Result<Money> collected = awaitTask(
                    m_accounts->recordCollection(m_customers[size_t(between(0, 1))], std::nullopt,
                                                 {{Money(amount), (inCash ? cash : card).id}}, {}, *userId));
                ASSERT_TRUE(collected.ok());
                collectedTotal += amount;
                if (inCash)
                    drawer += amount;
            }
        }
        drawer += m_cashTaken;

        pause();
        const bool isCounted = chance(70);
        const qint64 counted = std::max<qint64>(0, drawer + between(-500, 500));
        const Result<CloseDayResult> result = awaitTask(
            m_days->closeDay(isCounted ? std::optional<Money>(Money(counted)) : std::nullopt, *userId));
        ASSERT_TRUE(result.ok()) << result.error().code.toStdString();
        const ZReport z = *zReportOf(std::get<CloseDayDone>(*result).period);
        pause();

        EXPECT_EQ(z.zNo, day + 1);
        EXPECT_EQ(z.from, day == 0 ? z.from : lastCloseEnd);
        lastCloseEnd = z.to;
        qint64 payments = 0;
        for (const ZReport::Payment& payment : z.payments)
            payments += payment.amount;
        EXPECT_EQ(payments, z.revenue);
        const auto cashOf = [&z](const char* key) {
            return z.cashValue(QString::fromLatin1(key)).value_or(0);
        };
        EXPECT_EQ(cashOf("expected"),
                  cashOf("opening") + cashOf("sales") + cashOf("collections") + cashOf("in") - cashOf("out"));
        // Late sales were taken by card: the drawer is this day's alone.
        EXPECT_EQ(cashOf("expected"), drawer);
        EXPECT_EQ(z.cashValue("difference"),
                  isCounted ? std::optional<qint64>(counted - drawer) : std::nullopt);
        reportedRevenue += z.revenue;
        reportedPayments += payments;
        reportedLate += z.late.revenue;

        // A device that was offline through this day brings in one of its sales only now.
        if (chance(35)) {
            offlineClock->set(z.to - between(2, 30) * 60'000);
            qint64 remaining = 0;
            const QString late = ok(offlineTickets.openTicket(TicketType::takeaway, userId));
            ok(offlineTickets.addExternalItem(late, kebab.id, QStringLiteral("Lahmacun"), Quantity(1000),
                                              Money(between(10, 90) * 100), userId));
            remaining = snapshot(late).remainingDue().amountMinor();
            ASSERT_TRUE(awaitTask(offlinePayments.recordPayment(card, Money(remaining), late, userId)).ok());
            soldTotal += remaining;
            lateTotal += remaining;
        }
    }
    // Whatever is still late is counted by one more close.
    pause();
    const Result<CloseDayResult> last = awaitTask(m_days->closeDay(std::nullopt, *userId));
    if (last.ok()) {
        const ZReport z = *zReportOf(std::get<CloseDayDone>(*last).period);
        reportedRevenue += z.revenue;
        for (const ZReport::Payment& payment : z.payments)
            reportedPayments += payment.amount;
        reportedLate += z.late.revenue;
    }

    // The seed exercises every kind of event.
    EXPECT_GT(lateTotal, 0);
    EXPECT_GT(m_charged, 0);
    EXPECT_GT(collectedTotal, 0);
    EXPECT_EQ(reportedRevenue, soldTotal);
    EXPECT_EQ(reportedPayments, soldTotal);
    EXPECT_EQ(reportedLate, lateTotal);
    // Every charge on account is a debt until collected, whatever was collected.
    Money balances;
    for (const CustomerWithBalance& entry : awaitTask(m_accounts->listCustomersWithBalances()))
        balances = balances.plus(entry.balance);
    EXPECT_EQ(balances, Money(m_charged - collectedTotal));
}
