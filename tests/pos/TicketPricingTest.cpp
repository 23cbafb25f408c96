/*
 * Checks ticket pricing arithmetic: line amounts, discounts, VAT per rate, the worth of a
 * selection, the spread of a payment over lines and the split of a tender into amount and change.
 * Small builders make priced lines and discounts for computeTotals, and the TicketTotals it
 * returns feeds selectionAmount, allocatePaymentToItems and allocatePayment. priceTicket starts
 * from stored rows instead and returns totals of the same type. Fixed cases pin exact figures in
 * integer units, and the last test checks the sum rules over random tickets.
 */
#include "pos/TicketPricing.h"

#include "core/errors/InvalidArgument.h"
#include "core/money/MoneyMath.h"

#include <QRandomGenerator>

#include <array>
#include <gtest/gtest.h>

namespace {

// Quantities are in thousandths and rates in basis points, so line("a", 1999, 1500) is 1.5 units
// at 1999 minor units each, taxed at the default 1000, which is 10 %. Modifiers are per unit and
// join the unit price before multiplying. The kind keeps its default, which pricing counts as an
// ordinary line.
PricedLine line(const char* id, qint64 unit, qint64 quantity, qint64 rate = 1000, qint64 modifiers = 0)
{
    PricedLine priced;
    priced.itemId = QString::fromLatin1(id);
    priced.unitPrice = Money(unit);
    priced.modifierUnitTotal = Money(modifiers);
    priced.quantity = Quantity(quantity);
    priced.kdvRateBp = rate;
    return priced;
}

// Takes units off the line whose id is in source. The rate stays at 1000 and the modifiers at 0,
// so a case with modifiers sets them afterwards.
PricedLine correction(const char* id, TicketItemKind kind, const char* source, qint64 unit, qint64 quantity)
{
    PricedLine priced = line(id, unit, quantity);
    priced.kind = kind;
    priced.sourceItemId = QString::fromLatin1(source);
    return priced;
}

// Nothing is clamped in these two builders: negative amounts reach computeTotals as given. A spec
// fills one field and leaves the other empty, and 10000 basis points are 100 %.
TicketDiscountSpec amountOff(qint64 amount) { return TicketDiscountSpec{Money(amount), std::nullopt}; }
TicketDiscountSpec percentOff(qint64 bp) { return TicketDiscountSpec{std::nullopt, bp}; }

} // namespace

TEST(TicketPricingTest, WorkedCases)
{
    struct Case
    {
        const char* name;
        QList<PricedLine> lines;
        QList<TicketDiscountSpec> discounts;
        // The subtotal is after corrections but before discounts, and gift counts gifted units
        // alone: 3 units of 1000 less one gift and one void leave 1000, with 1000 as gift and
        // nothing for the void.
        qint64 subtotal, discount, gift;
        // Rows must follow the iteration order of taxByRate, since the loop below walks both in
        // step. Net and tax are after discounts. A rate whose gross falls to zero keeps its row,
        // while a ticket without lines has none.
        QList<std::tuple<qint64, qint64, qint64>> tax; // rate, net, tax
    };
    // Prices include VAT, so net is gross * 10000 / (10000 + rate), rounded, and tax is the rest:
    // 2999 at 1000 gives 2726.36, so 2726 and 273. Discounts are shared over the rates by gross
    // before that split. For 100 off 600 and 400 the shares are 60 and 40; 540 then splits into
    // 491 and 49, and 360 into 300 and 60.
    const Case cases[] = {
        {"1.500 of 19.99 rounds half away from zero",
         {line("a", 1999, 1500)},
         {},
         2999,
         0,
         0,
         {{1000, 2726, 273}}},
        {"a gift and a void of one unit each leave one unit",
         {line("a", 1000, 3000), correction("g", TicketItemKind::gift, "a", 1000, 1000),
          correction("v", TicketItemKind::voided, "a", 1000, 1000)},
         {},
         1000,
         0,
         1000,
         {{1000, 909, 91}}},
        {"corrections beyond the quantity stop at zero",
         {line("a", 500, 1000), correction("v", TicketItemKind::voided, "a", 500, 800),
          correction("w", TicketItemKind::waste, "a", 500, 800)},
         {},
         0,
         0,
         0,
         {{1000, 0, 0}}},
        {"no lines: nothing, any discount capped to zero",
         {},
         {amountOff(500), percentOff(1000)},
         0,
         0,
         0,
         {}},
        {"a fixed discount above the subtotal is capped",
         {line("a", 800, 1000)},
         {amountOff(5000)},
         800,
         800,
         0,
         {{1000, 0, 0}}},
        {"100 % takes the whole remaining amount",
         {line("a", 800, 1000)},
         {percentOff(10000)},
         800,
         800,
         0,
         {{1000, 0, 0}}},
        {"two 10 % discounts take 100 and then 90",
         {line("a", 1000, 1000)},
         {percentOff(1000), percentOff(1000)},
         1000,
         190,
         0,
         {{1000, 736, 74}}},
        {"gross 1000 at 10 % splits 909 and 91", {line("a", 1000, 1000)}, {}, 1000, 0, 0, {{1000, 909, 91}}},
        {"a discount shared over two rates by their gross",
         {line("a", 600, 1000, 1000), line("b", 400, 1000, 2000)},
         {amountOff(100)},
         1000,
         100,
         0,
         {{1000, 491, 49}, {2000, 300, 60}}},
        {"a negative discount counts as none",
         {line("a", 1000, 1000)},
         {amountOff(-300)},
         1000,
         0,
         0,
         {{1000, 909, 91}}},
        {"rate 0 keeps the gross as net", {line("a", 1234, 1000, 0)}, {}, 1234, 0, 0, {{0, 1234, 0}}},
        {"a correction prices with its source's modifiers",
         {line("a", 1000, 2000, 1000, 250),
          [] {
              // The correction needs the same 250 per unit as its source: the gifted unit is then
              // worth 1250, and the unit still charged is 1250 too, split into 1136 and 114.
              PricedLine gift = correction("g", TicketItemKind::gift, "a", 1000, 1000);
              gift.modifierUnitTotal = Money(250);
              return gift;
          }()},
         {},
         1250,
         0,
         1250,
         {{1000, 1136, 114}}},
        {"a correction without an ordinary source corrects nothing",
         {line("a", 1000, 1000), correction("v", TicketItemKind::voided, "missing", 1000, 1000)},
         {},
         1000,
         0,
         0,
         {{1000, 909, 91}}},
        {"a rate whose gross is below zero takes no share of the discount",
         {line("a", 1000, 1000, 1000), line("b", -200, 1000, 2000)},
         {amountOff(400)},
         800,
         400,
         0,
         {{1000, 545, 55}, {2000, -167, -33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case the subtotal is 1000 - 200 = 800, and the whole discount of 400 falls
        // on the 10 % rate. That leaves 600, split into 545 and 55, while -200 stays undiscounted
        // and splits into -167 and -33.
        const TicketTotals totals = computeTotals(c.lines, c.discounts);
        EXPECT_EQ(totals.subtotal, Money(c.subtotal));
        EXPECT_EQ(totals.discountTotal, Money(c.discount));
        EXPECT_EQ(totals.giftTotal, Money(c.gift));
        // Has to stop the test on a mismatch: the loop advances the iterator once per expected row
        // and would run past the end if there were fewer entries.
        ASSERT_EQ(totals.taxByRate.size(), size_t(c.tax.size()));
        auto it = totals.taxByRate.begin();
        for (const auto& [rate, net, tax] : c.tax) {
            EXPECT_EQ(it->first, rate);
            EXPECT_EQ(it->second, TaxBreakdown(Money(net), Money(tax)));
            ++it;
        }
    }
}

TEST(TicketPricingTest, LinesKeepTheirEffectiveQuantityAndAmount)
{
    const TicketTotals totals =
        computeTotals({line("a", 1000, 3000), correction("v", TicketItemKind::voided, "a", 1000, 1000),
                       line("b", 250, 2000)},
                      {});
    EXPECT_EQ(totals.effectiveQuantityByItem.value(QStringLiteral("a")), Quantity(2000));
    EXPECT_EQ(totals.lineAmountByItem.value(QStringLiteral("a")), Money(2000));
    EXPECT_EQ(totals.lineAmountByItem.value(QStringLiteral("b")), Money(500));
    // A correction lowers its source and gets no entry of its own, so summing the map counts no
    // unit twice.
    EXPECT_FALSE(totals.effectiveQuantityByItem.contains(QStringLiteral("v")));
    EXPECT_EQ(totals.total(), Money(2500));
}

TEST(TicketPricingTest, SelectionAmountAndPaymentAllocation)
{
    const TicketTotals plain = computeTotals({line("a", 1000, 3000)}, {});
    EXPECT_EQ(selectionAmount(plain, {{QStringLiteral("a"), Quantity(1000)}}), Money(1000));

    // One unit of a line of 3 worth 1000, with a discount of 100 on a subtotal of 1000.
    TicketTotals shared;
    // Filled in by hand with the fields this selection uses. The line's 1000 falls to 900 after
    // its share of the discount, and a third of that is 300.
    shared.subtotal = Money(1000);
    shared.discountTotal = Money(100);
    shared.effectiveQuantityByItem.insert(QStringLiteral("a"), Quantity(3000));
    shared.lineAmountByItem.insert(QStringLiteral("a"), Money(1000));
    EXPECT_EQ(selectionAmount(shared, {{QStringLiteral("a"), Quantity(1000)}}), Money(300));
    // 2900 of 3000 remains payable, so one unit costs 966.67, rounded to 967, written here as 1000
    // less 33.
    const TicketTotals discounted = computeTotals({line("a", 1000, 3000)}, {amountOff(100)});
    EXPECT_EQ(selectionAmount(discounted, {{QStringLiteral("a"), Quantity(1000)}}), Money(1000 - 33));
    // More than the effective quantity counts as all of it; unknown lines and empty choices count nothing.
    EXPECT_EQ(selectionAmount(plain, {{QStringLiteral("a"), Quantity(9000)},
                                      {QStringLiteral("x"), Quantity(1000)},
                                      {QStringLiteral("a"), Quantity(0)}}),
              Money(3000));

    const TicketTotals two = computeTotals({line("a", 1000, 1000), line("b", 500, 1000)}, {amountOff(300)});
    const ItemQuantities chosen{{QStringLiteral("a"), Quantity(1000)},
                                {QStringLiteral("b"), Quantity(1000)},
                                {QStringLiteral("none"), Quantity(1000)}};
    // Allocations come back in the order chosen, and the unknown id is dropped, not returned with
    // zero. With 1200 left of 1500, each line keeps four fifths of its amount.
    const ItemAmounts allocated = allocatePaymentToItems(two, chosen);
    ASSERT_EQ(allocated.size(), 2);
    EXPECT_EQ(allocated[0], std::make_pair(QStringLiteral("a"), Money(800)));
    EXPECT_EQ(allocated[1], std::make_pair(QStringLiteral("b"), Money(400)));
    EXPECT_EQ(allocated[0].second + allocated[1].second, selectionAmount(two, chosen));
    EXPECT_TRUE(allocatePaymentToItems(two, {{QStringLiteral("none"), Quantity(1000)}}).isEmpty());
}

// A payment never allocates more than it paid, nor marks more units paid than its share covers.
TEST(TicketPricingTest, PaymentAllocationIsBoundedByThePayment)
{
    // 3.750 x 0.87 (3.26) and a free line; 1.63 already paid, 1.63 more for 3 units.
    const TicketTotals odd = computeTotals({line("a", 87, 3750), line("free", 0, 2000)}, {});
    // Worth 326 * 3000 / 3750 = 260.8, rounded to 261. A payment of 163 covers 3000 * 163 / 261 =
    // 1873.6 thousandths, and rounding down to 1873 keeps units from being marked before they are
    // paid for.
    const ItemQuantities threeUnits{{QStringLiteral("a"), Quantity(3000)}};
    // Both requests exceed their lines and are cut to 3750 and 2000. Paying 100 of 326 covers 3750
    // * 100 / 326 = 1150.3, so 1150. The free line has no worth to share by and is covered whole.
    const ItemQuantities everything{{QStringLiteral("a"), Quantity(9000)},
                                    {QStringLiteral("free"), Quantity(5000)}};
    // Two lines worth 1000 and 500 with 300 off: their selection is 800 and 400.
    const TicketTotals two = computeTotals({line("a", 1000, 1000), line("b", 500, 1000)}, {amountOff(300)});
    const ItemQuantities both{{QStringLiteral("a"), Quantity(1000)}, {QStringLiteral("b"), Quantity(1000)}};

    struct Case
    {
        const char* name;
        // Only a reference, so the totals it names must outlive the table of cases.
        const TicketTotals& totals;
        ItemQuantities chosen;
        qint64 paid;
        // Compared as an ordered list; lines that receive nothing still appear, with zero quantity
        // and amount.
        QList<ItemAllocation> expected;
    };
    const auto a = QStringLiteral("a");
    const auto b = QStringLiteral("b");
    const auto free = QStringLiteral("free");
    const Case cases[] = {
        {"a payment that covers the selection",
         two,
         both,
         1200,
         {{a, Quantity(1000), Money(800)}, {b, Quantity(1000), Money(400)}}},
        {"more than the selection allocates the selection",
         two,
         both,
         5000,
         {{a, Quantity(1000), Money(800)}, {b, Quantity(1000), Money(400)}}},
        {"less is spread by the lines' worth",
         two,
         both,
         600,
         {{a, Quantity(500), Money(400)}, {b, Quantity(500), Money(200)}}},
        {"units covered round down", odd, threeUnits, 163, {{a, Quantity(1873), Money(163)}}},
        {"a free line is covered whole, a line at most to its quantity",
         odd,
         everything,
         100,
         {{a, Quantity(1150), Money(100)}, {free, Quantity(2000), Money::zero}}},
        {"nothing paid marks nothing",
         two,
         both,
         0,
         {{a, Quantity::zero, Money::zero}, {b, Quantity::zero, Money::zero}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allocatePayment(c.totals, c.chosen, Money(c.paid)), c.expected);
    }
}

TEST(TicketPricingTest, SplitTender)
{
    struct Case
    {
        // Only cash can give change: 5000 for a due of 4000 becomes 4000 and 1000 in cash, and is
        // refused otherwise.
        bool cash;
        qint64 due, tendered;
        // Empty when the tender is refused, which also happens when nothing is due or the tendered
        // amount is zero or negative. Otherwise the first amount goes towards the due and the
        // second is change.
        std::optional<TenderSplit> split;
    };
    const Case cases[] = {
        {false, 4000, 5000, std::nullopt},
        {true, 4000, 5000, TenderSplit{Money(4000), Money(1000)}},
        {false, 4000, 3000, TenderSplit{Money(3000), Money::zero}},
        {true, 4000, 4000, TenderSplit{Money(4000), Money::zero}},
        {true, 0, 5000, std::nullopt},
        {true, 4000, 0, std::nullopt},
        {true, 4000, -100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " " << c.due << " " << c.tendered);
        EXPECT_EQ(splitTender(c.cash, Money(c.due), Money(c.tendered)), c.split);
    }
}

TEST(TicketPricingTest, PriceTicketReadsStoredRows)
{
    TicketItem normal;
    normal.id = QStringLiteral("a");
    normal.kind = QStringLiteral("NORMAL");
    normal.unitPrice = 1000;
    normal.quantity = 2000;
    normal.kdvRateBp = 1000;
    TicketItem gift = normal;
    gift.id = QStringLiteral("g");
    gift.kind = QStringLiteral("GIFT");
    gift.quantity = 1000;
    gift.sourceItemId = QStringLiteral("a");
    TicketItemModifier extra;
    // Stored under a alone, yet the gift total below is 1200 and not 1000: the gift takes the
    // modifiers of its source line.
    extra.ticketItemId = QStringLiteral("a");
    extra.priceDelta = 200;
    TicketDiscount ticketLevel;
    ticketLevel.type = QStringLiteral("PERCENT");
    // 50 % of the 1200 left after the gift, so 600.
    ticketLevel.value = 5000;
    TicketDiscount lineLevel;
    lineLevel.type = QStringLiteral("AMOUNT");
    lineLevel.value = 900;
    lineLevel.ticketItemId = QStringLiteral("a");

    const TicketTotals totals =
        priceTicket({normal, gift}, {{QStringLiteral("a"), {extra}}}, {ticketLevel, lineLevel});
    EXPECT_EQ(totals.subtotal, Money(1200));
    EXPECT_EQ(totals.giftTotal, Money(1200));
    EXPECT_EQ(totals.discountTotal, Money(600)); // the line discount is stored, never priced

    TicketItem unknown = normal;
    unknown.kind = QStringLiteral("REFUND");
    // An unknown kind must throw; counting it as an ordinary line would charge for it unnoticed.
    EXPECT_THROW((void)priceTicket({unknown}, {}, {}), InvalidArgument);
}

// Random tickets: lines with portions' prices, modifiers, gifts, voids, waste and discounts at
// several rates. Whatever the mix, the figures add up and stay whole and non-negative.
TEST(TicketPricingTest, RandomTicketsAddUp)
{
    // The fixed seed repeats the same draws on each run, so a failing round can be reproduced. The
    // upper bound of bounded(low, high) is excluded: count runs from 0 to 11, and empty tickets
    // occur too.
    QRandomGenerator random(20240917);
    const qint64 rates[] = {0, 100, 800, 1000, 1800, 2000};
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        QList<PricedLine> lines;
        const int count = int(random.bounded(0, 12));
        for (int i = 0; i < count; ++i) {
            PricedLine normal;
            normal.itemId = QStringLiteral("n%1").arg(i);
            normal.unitPrice = Money(random.bounded(0, 50000));
            normal.modifierUnitTotal = Money(random.bounded(0, 3) == 0 ? random.bounded(0, 2000) : 0);
            normal.quantity = Quantity(random.bounded(1, 5) * 1000 + (random.bounded(0, 4) == 0 ? 500 : 0));
            normal.kdvRateBp = rates[random.bounded(0, 6)];
            lines.append(normal);
            const int corrections = int(random.bounded(0, 3));
            for (int k = 0; k < corrections; ++k) {
                // Copies price, modifiers and rate, so a correction is worth as much per unit as
                // its source.
                PricedLine fix = normal;
                fix.itemId = QStringLiteral("c%1-%2").arg(i).arg(k);
                fix.kind = std::array{TicketItemKind::gift, TicketItemKind::voided,
                                      TicketItemKind::waste}[random.bounded(0, 3)];
                // Two corrections of 1500 on a line of 1000 ask for more than there is, so the
                // stop at zero is drawn as well.
                fix.quantity = Quantity(random.bounded(1, 4) * 500);
                fix.sourceItemId = normal.itemId;
                lines.append(fix);
            }
        }
        QList<TicketDiscountSpec> discounts;
        // Up to two discounts, with percentages above 100 % and negative amounts in the range.
        for (int d = int(random.bounded(0, 3)); d > 0; --d)
            discounts.append(random.bounded(0, 2) == 0 ? percentOff(random.bounded(0, 12000))
                                                       : amountOff(random.bounded(-500, 100000)));

        const TicketTotals totals = computeTotals(lines, discounts);
        Money lineSum = Money::zero;
        for (const Money amount : totals.lineAmountByItem) {
            EXPECT_GE(amount, Money::zero);
            lineSum = lineSum + amount;
        }
        EXPECT_EQ(totals.subtotal, lineSum);
        EXPECT_GE(totals.discountTotal, Money::zero);
        EXPECT_LE(totals.discountTotal, totals.subtotal);
        EXPECT_GE(totals.giftTotal, Money::zero);
        EXPECT_GE(totals.total(), Money::zero);
        Money taxed = Money::zero;
        for (const auto& [rate, split] : totals.taxByRate) {
            EXPECT_GE(split.net(), Money::zero);
            EXPECT_GE(split.tax(), Money::zero);
            // Joining net and tax and splitting them again must give the same pair, which holds
            // when VAT is split once from the rate's gross and not summed from separately rounded
            // lines.
            EXPECT_EQ(splitVat(split.net() + split.tax(), rate), split);
            taxed = taxed + split.net() + split.tax();
        }
        // Sharing the discount over the rates must not lose or gain a minor unit.
        EXPECT_EQ(taxed, totals.total());
        for (const auto& [id, quantity] : totals.effectiveQuantityByItem.asKeyValueRange())
            EXPECT_GE(quantity, Quantity::zero) << id.toStdString();

        // Paying every line in full allocates exactly the ticket total.
        ItemQuantities everything;
        for (const auto& [id, quantity] : totals.effectiveQuantityByItem.asKeyValueRange())
            everything.append({id, quantity});
        Money allocated = Money::zero;
        for (const auto& [id, amount] : allocatePaymentToItems(totals, everything))
            allocated = allocated + amount;
        EXPECT_EQ(allocated, selectionAmount(totals, everything));
        // Tickets with no lines, or with nothing left to charge, skip this check but not the one
        // above.
        if (!totals.subtotal.isZero()) {
            EXPECT_EQ(selectionAmount(totals, everything), totals.total());
        }
    }
}
