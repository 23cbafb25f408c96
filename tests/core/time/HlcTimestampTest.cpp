/*
 * Checks hybrid logical clock stamps, made of a millisecond, a counter and a node id. The tests
 * cover their text form, the rules for local ticks and for merging a remote stamp, and the
 * HlcClock that applies these rules to a wall clock. The order of the texts must match the order
 * of the stamps, so either can be compared. A remote stamp too far ahead of the wall clock, or one
 * that leaves no counter value to use, is refused. ManualClock lets the tests stop the wall clock
 * or turn it back.
 */
#include "core/time/HlcTimestamp.h"

#include "core/errors/FormatError.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcClock.h"
#include "core/time/HlcCounterOverflow.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

// The two ids differ only in the last group, and node sorts before other. The ordering checks
// below rely on that.
const QString node = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
const QString other = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-ffffffffffff");

} // namespace

TEST(HlcTimestampTest, TextFormRoundTripsAndSortsLikeTheClock)
{
    const HlcTimestamp value(1700000000123, 42, node);
    // Both numbers are padded with zeros, to 15 and 5 digits. Without fixed widths, 10 would sort
    // before 9 as text.
    EXPECT_EQ(value.toString(), QStringLiteral("001700000000123-00042-") + node);
    EXPECT_EQ(parseHlc(hlcToString(value)), value);
    EXPECT_EQ(HlcTimestamp::zero(node).toString(), QStringLiteral("000000000000000-00000-") + node);

    // Each neighbouring pair is decided by another field: counter, node id, then millisecond,
    // which outweighs a higher counter or node. The last entry has the largest 15-digit
    // millisecond and the largest counter.
    const HlcTimestamp ordered[] = {
        HlcTimestamp(5, 0, other),
        HlcTimestamp(5, 1, node),
        HlcTimestamp(5, 1, other),
        HlcTimestamp(6, 0, node),
        HlcTimestamp(999999999999999, 65535, node),
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(ordered[i].compareTo(ordered[i + 1]), 0);
        EXPECT_TRUE(ordered[i + 1].isAfter(ordered[i]));
        EXPECT_LT(ordered[i].toString(), ordered[i + 1].toString());
    }
}

TEST(HlcTimestampTest, MalformedTextsAreRefused)
{
    // Widths must match exactly, one digit more or less is refused. The texts with "+" or a space
    // have the right width, so each character must also be checked to be a digit; a plain number
    // conversion could accept them.
    const char* bad[] = {
        "",
        "garbage",
        "00000000000001-00000-n",
        "0000000000000001-00000-n",
        "000000000000001-0000-n",
        "000000000000001-00000",
        "00000000000000x-00000-n",
        "000000000000001-0000x-n",
        "+00000000000001-00000-n",
        "000000000000001- 0000-n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)parseHlc(QString::fromLatin1(text)), FormatError);
    }
    // The loop above already shows that this text throws; here only the content of the error is
    // checked.
    try {
        (void)parseHlc(QStringLiteral("00000000000001-00000-n"));
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Geçersiz HLC"));
        EXPECT_EQ(error.source(), QStringLiteral("00000000000001-00000-n"));
    }
    // A node id that contains "-" is kept whole; so is an empty one.
    EXPECT_EQ(parseHlc(QStringLiteral("000000000000001-00002-") + node).nodeId(), node);
    EXPECT_EQ(parseHlc(QStringLiteral("000000000000001-00002-")).nodeId(), QString());
}

TEST(HlcTimestampTest, TickAndMerge)
{
    const HlcTimestamp last(1000, 7, node);
    // If the wall clock is behind or equal, the stamp keeps its millisecond and the counter goes
    // up. A later wall clock takes over and the counter starts again at 0.
    EXPECT_EQ(HlcTimestamp::tick(last, 900), HlcTimestamp(1000, 8, node));
    EXPECT_EQ(HlcTimestamp::tick(last, 1000), HlcTimestamp(1000, 8, node));
    EXPECT_EQ(HlcTimestamp::tick(last, 1001), HlcTimestamp(1001, 0, node));
    // A used-up millisecond: the next one, even while the wall clock is behind.
    EXPECT_EQ(HlcTimestamp::tick(HlcTimestamp(1000, 65535, node), 1000), HlcTimestamp(1001, 0, node));
    EXPECT_EQ(HlcTimestamp::tick(HlcTimestamp(31000, 65535, node), 1000), HlcTimestamp(31001, 0, node));

    struct Case
    {
        qint64 localMs;
        int localCounter;
        qint64 remoteMs;
        int remoteCounter;
        qint64 now;
        HlcTimestamp expected;
    };
    // The result takes the latest of the local, remote and wall milliseconds. Its counter is one
    // above that of the side that supplied the millisecond, the higher of the two if they share
    // it, and 0 if the wall clock leads. So 3 and 9 in the same millisecond give 10. The node id
    // stays the local one.
    const Case cases[] = {
        {1000, 3, 1000, 9, 1000, HlcTimestamp(1000, 10, node)}, // one shared millisecond
        {1000, 9, 1000, 3, 900, HlcTimestamp(1000, 10, node)},
        {2000, 4, 1000, 9, 1500, HlcTimestamp(2000, 5, node)},        // local ahead
        {1000, 4, 2000, 9, 1500, HlcTimestamp(2000, 10, node)},       // remote ahead
        {1000, 4, 1200, 9, 3000, HlcTimestamp(3000, 0, node)},        // wall clock ahead
        {1000, 4, 61000, 2, 1000, HlcTimestamp(61000, 3, node)},      // exactly 60000 ms ahead
        {31000, 65535, 31000, 7, 1000, HlcTimestamp(31001, 0, node)}, // our millisecond used up
        {31000, 65535, 2000, 7, 1000, HlcTimestamp(31001, 0, node)},
        {1000, 4, 31000, 65534, 1000, HlcTimestamp(31000, 65535, node)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toString().toStdString());
        EXPECT_EQ(HlcTimestamp::merge(HlcTimestamp(c.localMs, c.localCounter, node),
                                      HlcTimestamp(c.remoteMs, c.remoteCounter, other), c.now),
                  c.expected);
    }
    // A remote clock at the last counter value of the millisecond it leads to is refused.
    EXPECT_THROW(
        (void)HlcTimestamp::merge(HlcTimestamp(1000, 4, node), HlcTimestamp(31000, 65535, other), 1000),
        HlcCounterOverflow);
    EXPECT_THROW(
        (void)HlcTimestamp::merge(HlcTimestamp(31000, 2, node), HlcTimestamp(31000, 65535, other), 1000),
        HlcCounterOverflow);
    // The remote counter is used up here too, but its millisecond is behind ours, so only the
    // local counter matters: 2 becomes 3.
    EXPECT_EQ(HlcTimestamp::merge(HlcTimestamp(31000, 2, node), HlcTimestamp(1000, 65535, other), 1000),
              HlcTimestamp(31000, 3, node));
    // 61001 is 60001 ms ahead of the wall time 1000, one past the limit that the table above still
    // accepts.
    try {
        (void)HlcTimestamp::merge(HlcTimestamp(1000, 0, node), HlcTimestamp(61001, 0, other), 1000);
        ADD_FAILURE() << "no drift error";
    } catch (const ClockDriftException& error) {
        EXPECT_EQ(error.aheadMs(), 60001);
        EXPECT_STREQ(error.what(), "ClockDriftException: uzak saat 60001ms ileride");
    }
}

TEST(HlcTimestampTest, ClockStaysStrictlyIncreasingAndSurvivesDrift)
{
    auto wall = std::make_shared<ManualClock>(5000);
    HlcClock clock(HlcTimestamp::zero(node), wall);
    QString previous = clock.last().toString();
    // The wall clock stands still at 5000, so from the second stamp on only the counter moves them
    // forward.
    for (int i = 0; i < 1000; ++i) {
        const QString stamp = clock.send().toString();
        ASSERT_LT(previous, stamp);
        previous = stamp;
    }
    wall->set(4000); // the wall clock goes back
    const QString afterStep = clock.send().toString();
    EXPECT_LT(previous, afterStep);

    // Taken before the refused stamp: a receive() that throws must leave the clock as it was, or
    // one bad peer would drag it ahead.
    const HlcTimestamp before = clock.last();
    EXPECT_THROW((void)clock.receive(HlcTimestamp(4000 + 60001, 0, other)), ClockDriftException);
    EXPECT_EQ(clock.last(), before);
    // Drift is measured against the wall clock at 4000, not against the last stamp at 5000, so
    // 64000 is just within the limit. The remote counter 0 becomes 1.
    EXPECT_EQ(clock.receive(HlcTimestamp(4000 + 60000, 0, other)), HlcTimestamp(64000, 1, node));
}

TEST(HlcTimestampTest, IsNewerHlc)
{
    const QString a = HlcTimestamp(10, 0, node).toString();
    const QString b = HlcTimestamp(10, 1, node).toString();
    // With no stamp stored yet, any valid one is newer. An equal stamp isn't, so the same change
    // arriving twice doesn't count as new.
    EXPECT_TRUE(isNewerHlc(std::nullopt, a));
    EXPECT_FALSE(isNewerHlc(a, a));
    EXPECT_TRUE(isNewerHlc(a, b));
    EXPECT_FALSE(isNewerHlc(b, a));
    // Malformed text throws here, while tryParse() returns an empty optional for it.
    EXPECT_THROW((void)isNewerHlc(a, QStringLiteral("bad")), FormatError);
    EXPECT_EQ(HlcTimestamp::tryParse(a), HlcTimestamp(10, 0, node));
    EXPECT_EQ(HlcTimestamp::tryParse(QStringLiteral("garbage")), std::nullopt);
}
