/*
 * Checks that generated version 7 UUIDs are well formed and strictly increasing as text, even when
 * the wall clock stands still or goes back. The time is read back from the id itself and compared
 * with the ManualClock behind the generator.
 */
#include "core/time/UuidV7Generator.h"

#include "support/ManualClock.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The first 48 bits hold the Unix time in milliseconds: 8 hex digits, a hyphen at index 8, then 4
// more.
qint64 millisecondOf(const QString& id) { return QString(id.left(8) + id.mid(9, 4)).toLongLong(nullptr, 16); }

} // namespace

TEST(UuidV7GeneratorTest, IdsWithinOneMillisecondIncreaseAndAreValid)
{
    const qint64 now = 1'700'000'000'000;
    auto clock = std::make_shared<ManualClock>(now);
    UuidV7Generator generator(clock);
    // Fixes the version digit to 7 and the variant digit to 8, 9, a or b.
    const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QString previous;
    QSet<QString> seen;
    for (int i = 0; i < 5000; ++i) {
        const QString id = generator.next();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        // Comparing as text works because the ids are lowercase hex of fixed width.
        ASSERT_LT(previous, id);
        seen.insert(id);
        previous = id;
    }
    EXPECT_EQ(seen.size(), 5000);
    // At most 4096 fit in one millisecond; later ids borrow the next ones.
    EXPECT_GT(millisecondOf(previous), now);
    EXPECT_LE(millisecondOf(previous), now + 3);
}

TEST(UuidV7GeneratorTest, StaysAheadWhenTheWallClockGoesBack)
{
    auto clock = std::make_shared<ManualClock>(2'000'000);
    UuidV7Generator generator(clock);
    const QString first = generator.next();
    EXPECT_EQ(millisecondOf(first), 2'000'000);
    clock->set(1'000'000);
    const QString second = generator.next();
    EXPECT_LT(first, second);
    // The id keeps the earlier, higher millisecond until the wall clock has passed it.
    EXPECT_EQ(millisecondOf(second), 2'000'000);
    clock->set(3'000'000);
    EXPECT_EQ(millisecondOf(generator.next()), 3'000'000);
    EXPECT_NE(newId(), newId());
}
