// Random days at a till, from a fixed seed: tickets with several lines, corrected, discounted and
// paid in split tenders (cash with change, card, on account, split shares, chosen lines) in any
// order, some left open until the close; cash put in and taken out, collections from account
// customers, and now and then a sale from a device that was offline while its day was closed.
// After every step each ticket can still be paid, cancelled or is done; every close must balance,
// and over all days no money may appear or vanish.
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

    // Every ticket can still be moved: an active one has something due, or holds nothing and can
    // be cancelled; none is paid above its total, and no payment allocates more than it paid.
    void expectEveryTicketMovable()
    {
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE paid_total > total")).toInteger(),
                  0);
        for (const ResultRow& row :
             query(QStringLiteral("SELECT id FROM tickets WHERE status IN ('OPEN', 'BILL_REQUESTED')"))) {
            const TicketSnapshot s = snapshot(row.at(0).toText());
            SCOPED_TRACE(s.ticket.ticketNo.toStdString());
            EXPECT_TRUE(!s.remainingDue().isZero() || (s.paidTotal().isZero() && s.totals.subtotal.isZero()));
        }
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM payments p WHERE p.amount < (SELECT "
                                       "COALESCE(SUM(a.amount), 0) FROM payment_item_allocations a WHERE "
                                       "a.payment_id = p.id)"))
                      .toInteger(),
                  0);
    }

    // A correction, a discount or a quantity change; refused only when it would leave the ticket
    // paid above its total.
    void change(TicketService& tickets, const QString& id)
    {
        const TicketSnapshot s = snapshot(id);
        QString refused;
        const int kind = int(between(0, 9));
        if (kind < 5) {
            QList<TicketItem> lines;
            for (const TicketItem& line : s.normalItems()) {
                if (s.effectiveQuantity(line).milli() >= 500)
                    lines.append(line);
            }
            if (lines.isEmpty())
                return;
            const TicketItem& line = lines[qsizetype(between(0, lines.size() - 1))];
            const qint64 most = s.effectiveQuantity(line).milli() / 500;
            const TicketItemKind correction = kind < 2   ? TicketItemKind::gift
                                              : kind < 4 ? TicketItemKind::voided
                                                         : TicketItemKind::waste;
            refused = refusal(tickets.correctItem(line.id, correction, Quantity(500 * between(1, most)),
                                                  QStringLiteral("neden"), userId));
            m_done[QStringLiteral("correction")] += refused.isEmpty();
        } else if (kind < 8) {
            const qint64 subtotal = s.totals.subtotal.amountMinor();
            if (subtotal <= 0)
                return;
            const bool percent = chance(50);
            const qint64 value = percent ? (chance(20) ? 10000 : between(100, 9999)) : between(1, subtotal);
            refused = refusal(tickets.setDiscount(
                id, percent ? std::nullopt : std::optional<Money>(Money(value)), std::nullopt, userId,
                percent ? std::optional<qint64>(value) : std::nullopt));
            m_done[QStringLiteral("discount")] += refused.isEmpty();
        } else {
            const QList<TicketItem> unsent = s.unsentItems();
            if (unsent.isEmpty())
                return;
            const TicketItem& line = unsent[qsizetype(between(0, unsent.size() - 1))];
            refused = refusal(tickets.changeItemQuantity(line.id, Quantity(1000 * between(0, 3))));
            m_done[QStringLiteral("quantity")] += refused.isEmpty();
        }
        if (!refused.isEmpty()) {
            EXPECT_EQ(refused, QStringLiteral("PAID_ABOVE_TOTAL"));
            ++m_done[QStringLiteral("refused")];
        }
        if (status(id) == "CLOSED")
            ++m_done[QStringLiteral("settled")];
    }

    // One tender: cash (with change when it settles), card or on account, now and then a split
    // share with its cap or a payment for chosen lines; `whole` pays everything due. Returns what
    // it paid.
    qint64 payPart(PaymentService& payments, const QString& id, bool whole)
    {
        const TicketSnapshot s = snapshot(id);
        const qint64 due = s.remainingDue().amountMinor();
        if (due <= 0)
            return 0;
        pause();
        const int kind = int(between(0, 2));
        const qint64 part = whole || due < 200 || chance(40) ? due : between(1, due - 1);
        qint64 tendered = part;
        PaymentOptions options;
        if (chance(20)) {
            options.cap = Money(part);
            options.splitGroup = QStringLiteral("AMOUNT");
        } else if (chance(20)) {
            for (const TicketItem& line : s.normalItems()) {
                if (s.effectiveQuantity(line).milli() >= 1000 && chance(60))
                    options.itemQuantities.append({line.id, Quantity(1000)});
            }
            options.splitGroup = QStringLiteral("ITEMS");
        }
        const PaymentMethod* by = &card;
        if (kind == 0) {
            by = &cash;
            if (part == due)
                tendered += between(0, 3) * 1000; // handed over more: change
        } else if (kind == 2) {
            by = &account;
            options.customerId = m_customers[size_t(between(0, 1))];
        }
        const Result<TenderSplit> split =
            awaitTask(payments.recordPayment(*by, Money(tendered), id, userId, std::move(options)));
        EXPECT_TRUE(split.ok()) << split.error().code.toStdString();
        if (!split.ok())
            return 0;
        const qint64 applied = split->applied.amountMinor();
        if (kind == 0)
            m_cashTaken += applied;
        else if (kind == 2)
            m_charged += applied;
        return applied;
    }

    // Pays what is due until the ticket closes, or cancels it once nothing is due and nothing was
    // paid; returns what was paid.
    qint64 finish(TicketService& tickets, PaymentService& payments, const QString& id)
    {
        qint64 paid = 0;
        for (int tender = 0; tender < 20 && snapshot(id).isActive(); ++tender) {
            if (snapshot(id).remainingDue().isZero()) {
                EXPECT_TRUE(ok(tickets.cancelTicket(id, userId)));
                break;
            }
            paid += payPart(payments, id, tender >= 5);
            expectEveryTicketMovable();
        }
        const QString closedAs = status(id);
        EXPECT_TRUE(closedAs == "CLOSED" || closedAs == "CANCELLED") << closedAs.toStdString();
        return paid;
    }

    // One ticket through the till: lines, then corrections, discounts, quantity changes and
    // tenders in random order, checked after every step. Returns what was paid for it; a ticket
    // left open for the end of the day goes to m_open with what it took so far.
    qint64 ticket(TicketService& tickets, PaymentService& payments)
    {
        const QString id = ok(tickets.openTicket(TicketType::takeaway, userId, int(between(1, 6))));
        const int lines = int(between(1, 4));
        for (int i = 0; i < lines; ++i)
            ok(tickets.addExternalItem(id, kebab.id, QStringLiteral("Ürün"), Quantity(1000 * between(1, 3)),
                                       Money(between(50, 5000) * 10), userId));
        if (chance(50))
            ok(tickets.sendToKitchen(id, userId));
        qint64 paid = 0;
        for (int step = int(between(0, 6)); step > 0 && snapshot(id).isActive(); --step) {
            if (chance(50))
                change(tickets, id);
            else
                paid += payPart(payments, id, false);
            expectEveryTicketMovable();
        }
        if (snapshot(id).isActive() && chance(25)) {
            m_open.append({id, paid});
            return 0;
        }
        return paid + finish(tickets, payments, id);
    }

    std::map<QString, int> m_done;
    QList<std::pair<QString, qint64>> m_open; // tickets left open for the close, with what they took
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
        // The day can't close while tickets are open, and closes once they are paid.
        if (!m_open.isEmpty()) {
            const Result<CloseDayResult> blocked = awaitTask(m_days->closeDay(std::nullopt, *userId));
            ASSERT_TRUE(blocked.ok());
            ASSERT_TRUE(std::holds_alternative<CloseDayBlocked>(*blocked));
            EXPECT_EQ(std::get<CloseDayBlocked>(*blocked).openTickets, m_open.size());
            for (const auto& [id, taken] : std::as_const(m_open))
                soldTotal += taken + finish(*m_service, *m_payments, id);
            m_open.clear();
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
    for (const char* done : {"correction", "discount", "quantity", "refused", "settled"})
        EXPECT_GT(m_done[QString::fromLatin1(done)], 0) << done;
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
