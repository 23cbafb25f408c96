/*
 * Checks how a report's day range is built, labelled and refused, and how the dashboard turns two
 * summaries into percentages, chart hours and axis texts. Ranges are half-open, from the first
 * day's midnight up to the midnight after the last day, so the expected ends lie one day past the
 * last one covered. Inputs are fixed dates, so nothing depends on the day the tests run.
 */
#include "reports/ReportRange.h"

#include "reports/DashboardFigures.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Noon by default, well inside the day, so a preset has to round down to midnight itself to match
// the expected bounds.
qint64 at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch();
}

// Uses startOfDay() because local midnight may not exist on a day when the clocks change; adding
// 24-hour steps would also drift there.
qint64 midnight(int year, int month, int day)
{
    return QDate(year, month, day).startOfDay().toMSecsSinceEpoch();
}

} // namespace

TEST(ReportRangeTest, PresetsCoverTheirDaysUpToTomorrow)
{
    struct Case
    {
        const char* name;
        ReportPreset preset;
        qint64 now;
        qint64 from;
        qint64 to;
    };
    // 14 Dec 2026 is a Monday, 20 Dec a Sunday.
    const Case cases[] = {
        {"today", ReportPreset::today, at(2026, 12, 16), midnight(2026, 12, 16), midnight(2026, 12, 17)},
        {"yesterday", ReportPreset::yesterday, at(2026, 12, 16), midnight(2026, 12, 15),
         midnight(2026, 12, 16)},
        {"week on a Monday is today", ReportPreset::week, at(2026, 12, 14), midnight(2026, 12, 14),
         midnight(2026, 12, 15)},
        {"week on a Sunday is seven days", ReportPreset::week, at(2026, 12, 20), midnight(2026, 12, 14),
         midnight(2026, 12, 21)},
        {"month on the 1st is today", ReportPreset::month, at(2026, 12, 1), midnight(2026, 12, 1),
         midnight(2026, 12, 2)},
        {"month", ReportPreset::month, at(2026, 12, 16), midnight(2026, 12, 1), midnight(2026, 12, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryRange range = presetRange(c.preset, c.now);
        EXPECT_EQ(range.from, c.from);
        EXPECT_EQ(range.to, c.to);
    }
}

TEST(ReportRangeTest, PickedDaysCountWholeAndLabelAndStampTheRange)
{
    // One picked day still spans a whole day: 5 March gives midnight of the 5th to midnight of the
    // 6th, while label and stamp name the 5th, not the exclusive end.
    const SummaryRange day = dateRange(QDate(2026, 3, 5), QDate(2026, 3, 5));
    EXPECT_EQ(day.from, midnight(2026, 3, 5));
    EXPECT_EQ(day.to, midnight(2026, 3, 6));
    EXPECT_EQ(rangeLabel(day, AppLanguage::tr), QStringLiteral("05.03.2026"));
    EXPECT_EQ(rangeLabel(day, AppLanguage::en), QStringLiteral("3/5/2026"));
    EXPECT_EQ(exportFileStamp(day), QStringLiteral("20260305-20260305"));

    const SummaryRange february = dateRange(QDate(2028, 2, 1), QDate(2028, 2, 29));
    EXPECT_EQ(rangeLabel(february, AppLanguage::en), QStringLiteral("2/1/2028 \u2013 2/29/2028"));
    EXPECT_EQ(exportFileStamp(february), QStringLiteral("20280201-20280229"));
}

TEST(ReportRangeTest, APickedRangeOutsideTheCalendarOrBackwardsIsRefused)
{
    const QDate today(2026, 12, 18);
    EXPECT_TRUE(checkPickedRange(QDate(2023, 1, 1), today, today).ok());
    // Three separate reasons to refuse: the end before the start, a start one day before 1 January
    // 2023, and an end one day after today.
    for (const auto& [first, last] : {std::pair{QDate(2026, 12, 10), QDate(2026, 12, 9)},
                                      std::pair{QDate(2022, 12, 31), QDate(2023, 1, 5)},
                                      std::pair{QDate(2026, 12, 18), QDate(2026, 12, 19)}}) {
        SCOPED_TRACE(first.toString(Qt::ISODate).toStdString());
        const Result<SummaryRange> checked = checkPickedRange(first, last, today);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().code, QStringLiteral("RANGE_INVALID"));
    }
}

TEST(DashboardFiguresTest, ChangesHoursAndTheScaleFollowTheirRules)
{
    EXPECT_EQ(changeText(*percentChange(125000, 100000)), QStringLiteral("+25.0%"));
    EXPECT_EQ(changeText(*percentChange(75000, 100000)), QStringLiteral("-25.0%"));
    EXPECT_EQ(changeText(*percentChange(100000, 100000)), QStringLiteral("+0.0%"));
    // A zero or absent base gives no value, so callers must test the result before dereferencing
    // it.
    EXPECT_FALSE(percentChange(100000, 0));
    EXPECT_FALSE(percentChange(100000, std::nullopt));

    SalesSummary today;
    EXPECT_EQ(chartHours(today, std::nullopt), std::make_pair(8, 22));
    EXPECT_EQ(chartScaleTop(today, std::nullopt), 100.0);
    today.hourly[10] = Money(200000);
    today.hourly[20] = Money(50000);
    EXPECT_EQ(chartHours(today, std::nullopt), std::make_pair(8, 22));
    // 200000 minor units are 2000.00, and the expected top of 2300 leaves 15 percent above the
    // tallest bar.
    EXPECT_DOUBLE_EQ(chartScaleTop(today, std::nullopt), 2300.0);
    SalesSummary yesterday;
    yesterday.hourly[6] = Money(1000);
    // A sale at hour 6 in the comparison day alone is enough to widen the default 8 to 22 span.
    EXPECT_EQ(chartHours(today, yesterday), std::make_pair(6, 22));
    EXPECT_EQ(axisLabel(1500), QStringLiteral("1.5k"));
    EXPECT_EQ(axisLabel(999), QStringLiteral("999"));
}
