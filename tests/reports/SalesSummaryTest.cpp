/*
 * Feeds hand-built tickets, payments, corrections and online orders to aggregateSalesSummary and
 * compares the returned totals, with no database or window involved. The call takes, in order,
 * corrections, category names, collections, online orders, payments and tickets. The small helpers
 * build one input each, and times are written as local wall-clock values, so the first tests hold
 * in whatever zone the machine uses. The last test sets the process's zone itself and checks the
 * summary against a slower count made with QDateTime.
 */
#include "reports/SalesSummary.h"

#include <QDateTime>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <time.h>

namespace {

// Without a given time spec QDateTime reads the values as local time, so expected days and hours
// shift with the machine's zone together with the tickets.
qint64 localMs(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// The ticket opens one second before it closes and has two guests. The tests count on both: a
// normal ticket adds 1000 ms to its waiter's open time, and two tickets make four guests.
SummaryTicket ticket(qint64 revenue, qint64 closedAt, SalesChannel channel = SalesChannel::dineIn)
{
    SummaryTicket t;
    t.waiterId = QStringLiteral("w1");
    t.openedAt = closedAt - 1000;
    t.closedAt = closedAt;
    t.revenue = Money(revenue);
    t.guestCount = 2;
    t.channel = channel;
    return t;
}

SummaryLine line(const char* productId,
                 const char* name,
                 std::optional<QString> category,
                 qint64 milli,
                 qint64 amount)
{
    return {productId, name, std::move(category), Quantity(milli), Money(amount)};
}

// A null `by` has to become an absent creator. Passing it straight to QString would give a null
// string held in a filled optional, which is a different value.
AdjustmentLine correction(const char* kind, const char* by, qint64 at)
{
    AdjustmentLine a;
    a.kind = kind;
    a.productName = QStringLiteral("Çay");
    a.quantity = Quantity(1000);
    a.amount = Money(1500);
    a.createdAt = at;
    a.createdBy = by ? std::optional<QString>(by) : std::nullopt;
    return a;
}

// Sets the process's zone (a POSIX rule, so no zone files are needed) for one scope.
class ZoneScope
{
public:
    // The old state is read in the initialiser list, before the body overwrites TZ.
    explicit ZoneScope(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Changing the variable is not enough: tzset makes the C library read TZ again, both here
        // and after the restore.
        tzset();
    }
    ~ZoneScope()
    {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so m_had
        // decides between putting the value back and removing the variable.
        m_had ? qputenv("TZ", m_old) : qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly in the middle of another scope.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(SalesSummaryTest, AnEmptyRangeGivesZerosAndAllFourChannels)
{
    const SalesSummary s = aggregateSalesSummary({}, {}, {}, {}, {}, {});
    EXPECT_EQ(s.revenue, Money::zero);
    // With no tickets there is nothing to divide by, and the average is zero.
    EXPECT_EQ(s.averageTicket(), Money::zero);
    EXPECT_EQ(s.hourly, (std::array<Money, 24>{}));
    // The channels are there even without sales, each equal to a default entry, so callers can
    // index them without a check.
    for (const ChannelTotals& channel : s.channels)
        EXPECT_EQ(channel, ChannelTotals{});
    EXPECT_TRUE(s.products.isEmpty() && s.waiters.isEmpty() && s.days.isEmpty() && s.platforms.isEmpty());
}

TEST(SalesSummaryTest, TicketsFallInTheLocalHourAndDayOfTheirClose)
{
    const qint64 lastMoment = localMs(2024, 5, 1, 23, 59, 59, 999);
    const qint64 midnight = localMs(2024, 5, 2, 0, 0);
    // The two tickets close one millisecond apart on either side of local midnight, so they must
    // differ in both hour and day.
    const SalesSummary s =
        aggregateSalesSummary({}, {}, {}, {}, {}, {ticket(1000, lastMoment), ticket(3001, midnight)});
    EXPECT_EQ(s.hourly[23], Money(1000));
    EXPECT_EQ(s.hourly[0], Money(3001));
    ASSERT_EQ(s.days.size(), 2);
    EXPECT_EQ(s.days[0].date, midnight); // newest first
    EXPECT_EQ(s.days[1].date, localMs(2024, 5, 1, 0, 0));
    EXPECT_EQ(s.days[1].channels[size_t(SalesChannel::dineIn)], (ChannelTotals{1, Money(1000)}));
    EXPECT_EQ(s.averageTicket(), Money(2001)); // 2000.5 rounds away from zero
    EXPECT_EQ(s.guests, 4);
}

TEST(SalesSummaryTest, ProductsCategoriesWaitersAndPlatformsAddUpAndSort)
{
    const qint64 at = localMs(2024, 5, 1, 12, 0);
    SummaryTicket first = ticket(5000, at);
    // p1 sells 2000 here and 1000 on the second ticket, which gives quantity 3000 and amount 1000
    // + 500 = 1500. p3 has neither quantity nor amount and drops out of the products, while p4
    // stays for its amount alone. Category c1 collects 2000 + 1000 + 1000 = 4000 for 2500, and the
    // lines without a category gather under a dash.
    first.lines = {line("p1", "Çay", QStringLiteral("c1"), 2000, 1000),
                   line("p2", "Kahve", QStringLiteral("c1"), 1000, 1000),
                   line("p3", "Su", std::nullopt, 0, 0), line("p4", "İkram", std::nullopt, 0, 500)};
    SummaryTicket second = ticket(2000, at, SalesChannel::online);
    // A ticket with no waiter gets an entry of its own with an empty id. Its platform name of two
    // spaces counts as no name, so it shares the dash entry with the order whose name is empty.
    second.waiterId.reset();
    second.platformName = QStringLiteral("  ");
    second.lines = {line("p1", "Çay (yeni ad)", QStringLiteral("c1"), 1000, 500)};
    SummaryTicket backwards = ticket(100, at);
    // The ticket opens after it closes. Adding its -5000 ms would pull the waiter's 1000 ms down
    // to -4000, so such a span counts as nothing.
    backwards.openedAt = at + 5000;
    SummaryOnlineOrder cancelled{QStringLiteral("Yemeksepeti"), QStringLiteral("CANCELLED"), at};
    SummaryOnlineOrder blank{QStringLiteral(""), QStringLiteral("DELIVERED"), at};

    const SalesSummary s = aggregateSalesSummary(
        {correction("VOID", "w9", at), correction("VOID", "w1", at + 1), correction("GIFT", "w1", at + 2)},
        {{QStringLiteral("c1"), QStringLiteral("İçecek")}}, {{"m1", "CASH", Money(300)}, {"", "", Money(50)}},
        {cancelled, blank},
        {{"m1", "CASH", Money(4000)}, {"m2", "", Money(3000)}, {"m1", "CASH", Money(100)}},
        {first, second, backwards});

    ASSERT_EQ(s.products.size(), 3);
    EXPECT_EQ(s.products[0], (ItemSales{"Çay", Quantity(3000), Money(1500)})); // keeps its first name
    EXPECT_EQ(s.products[1],
              (ItemSales{"Kahve", Quantity(1000), Money(1000)})); // equal amount, less quantity
    EXPECT_EQ(s.products[2].name, "İkram");                       // no quantity but an amount: still listed
    ASSERT_EQ(s.categories.size(), 2);
    EXPECT_EQ(s.categories[0], (ItemSales{"İçecek", Quantity(4000), Money(2500)}));
    EXPECT_EQ(s.categories[1].name, "—");

    // The revenues are 5000 + 100 = 5100 for w1, 2000 without a waiter and none for w9, which is
    // the order expected here.
    ASSERT_EQ(s.waiters.size(), 3);
    EXPECT_EQ(s.waiters[0].userId, QStringLiteral("w1"));
    EXPECT_EQ(s.waiters[0].tickets, 2);
    EXPECT_EQ(s.waiters[0].voids, 1);
    EXPECT_EQ(s.waiters[0].openTimeMs, 1000); // the backwards ticket adds nothing
    EXPECT_EQ(s.waiters[1].userId, std::nullopt);
    EXPECT_EQ(s.waiters[2].userId, QStringLiteral("w9")); // only voided lines
    EXPECT_EQ(s.waiters[2].voids, 1);

    ASSERT_EQ(s.platforms.size(), 2);
    // The figures after the name are orders received, orders refused, tickets and revenue. The
    // dash entry joins one delivered order with one ticket of 2000; the cancelled order still
    // counts as received.
    EXPECT_EQ(s.platforms[0], (PlatformSales{"—", 1, 0, 1, Money(2000)}));
    EXPECT_EQ(s.platforms[1], (PlatformSales{"Yemeksepeti", 1, 1, 0, Money::zero}));
    EXPECT_EQ(s.onlineReceived, 2);
    EXPECT_EQ(s.onlineRefused, 1);

    // The two m1 payments merge into 4000 + 100 = 4100. Collections are kept apart, and an empty
    // method or kind remains a key of its own.
    EXPECT_EQ(s.paymentsByMethod, (MoneyByKey{{"m1", Money(4100)}, {"m2", Money(3000)}}));
    EXPECT_EQ(s.paymentsByKind, (MoneyByKey{{"CASH", Money(4100)}, {"", Money(3000)}}));
    EXPECT_EQ(s.collectionsByMethod, (MoneyByKey{{"m1", Money(300)}, {"", Money(50)}}));
    EXPECT_EQ(s.adjustmentsByKind.size(), 2);
    EXPECT_EQ(s.adjustmentsByKind[0].second.count, 2);
    EXPECT_EQ(s.adjustmentLines.first().kind, "GIFT"); // newest first
    EXPECT_EQ(s.channel(SalesChannel::online), (ChannelTotals{1, Money(2000)}));
}

TEST(SalesSummaryTest, PlatformsWithEqualFiguresSortByName)
{
    const qint64 at = localMs(2024, 5, 1, 12, 0);
    // Trendyol leads with two orders. The other two have one each, and Getir is passed in first,
    // so only the name can put Banabi ahead of it.
    const SalesSummary s = aggregateSalesSummary({}, {}, {},
                                                 {{"Getir", "DELIVERED", at},
                                                  {"Banabi", "DELIVERED", at},
                                                  {"Trendyol", "DELIVERED", at},
                                                  {"Trendyol", "DELIVERED", at}},
                                                 {}, {});
    ASSERT_EQ(s.platforms.size(), 3);
    EXPECT_EQ(s.platforms[0].name, "Trendyol");
    EXPECT_EQ(s.platforms[1].name, "Banabi");
    EXPECT_EQ(s.platforms[2].name, "Getir");
}

// Every quarter hour of a year and the millisecond before it, in time order and then shuffled, in
// zones that move their clocks at night, at midnight, by half an hour, or keep an odd offset: each
// ticket lands in the hour and day the zone gives for its own instant.
TEST(SalesSummaryTest, HoursAndDaysFollowTheZoneThroughItsClockChanges)
{
    constexpr qint64 quarterHour = 15 * 60 * 1000;
    // The start is fixed in UTC outside the loop, so each zone is tested on the same instants.
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // POSIX rules count the offset westwards: CET-1 is one hour ahead of UTC and <-04>4 is four
    // hours behind. The /24 in the third rule moves the clocks at the midnight that ends the day,
    // and the fourth rule shifts by half an hour.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-04>4<-03>,M9.1.6/24,M4.1.6/24",
                             "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "<+0545>-5:45"}) {
        SCOPED_TRACE(zone);
        const ZoneScope scope(zone);
        QList<SummaryTicket> tickets;
        // 2024 is a leap year, so the loop runs 366 * 96 = 35136 steps and adds two tickets in
        // each. The revenue is a running number from 1 to 70272, so a ticket put in the wrong hour
        // or day changes the sums.
        for (qint64 at = start; at < start + 366 * 96 * quarterHour; at += quarterHour) {
            tickets.append(ticket(tickets.size() + 1, at - 1));
            tickets.append(ticket(tickets.size() + 1, at));
        }
        QList<SummaryTicket> shuffled = tickets;
        // The same tickets follow again out of order, so a result that relied on rising close
        // times would differ. The fixed seed keeps the order repeatable.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        tickets.append(shuffled);

        std::array<Money, 24> hourly{};
        std::map<qint64, Money> days;
        for (const SummaryTicket& t : tickets) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(t.closedAt);
            Money& hour = hourly[size_t(local.time().hour())];
            hour = hour.plus(t.revenue);
            // The day's key is the instant QDateTime gives for local 00:00, also where the clock
            // change skips that time. A missing key starts as a default Money.
            Money& day = days[QDateTime(local.date(), QTime(0, 0)).toMSecsSinceEpoch()];
            day = day.plus(t.revenue);
        }

        const SalesSummary s = aggregateSalesSummary({}, {}, {}, {}, {}, tickets);
        EXPECT_EQ(s.hourly, hourly);
        // The summary lists the newest day first while a map sorts upwards, so the days are put in
        // a map before comparing.
        std::map<qint64, Money> summaryDays;
        for (const DaySales& day : s.days)
            summaryDays[day.date] = day.channels[size_t(SalesChannel::dineIn)].amount;
        EXPECT_EQ(summaryDays, days);
    }
}
