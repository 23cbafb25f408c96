/*
 * Turns moments, presets and picked days into half-open ranges of epoch ms, and turns ranges back
 * into days, labels and file stamps. The conversions pass through the local calendar in midnightOf
 * and localDate, so the same input gives other results under another time zone. Nothing is kept
 * between calls: the caller passes in the current time or day.
 */
#include "reports/ReportRange.h"

#include <QDateTime>

namespace {

qint64 midnightOf(QDate date) { return date.startOfDay().toMSecsSinceEpoch(); }

QDate localDate(qint64 epochMs) { return QDateTime::fromMSecsSinceEpoch(epochMs).date(); }

} // namespace

SummaryRange dayRangeOf(qint64 momentMs)
{
    const QDate day = localDate(momentMs);
    // The end is the next calendar day's midnight, not the start plus 24 hours, so a day of 23 or
    // 25 hours is still covered whole.
    return SummaryRange{midnightOf(day), midnightOf(day.addDays(1)), std::nullopt};
}

SummaryRange presetRange(ReportPreset preset, qint64 nowMs)
{
    const QDate today = localDate(nowMs);
    const qint64 tomorrow = midnightOf(today.addDays(1));
    switch (preset) {
    case ReportPreset::yesterday:
        return dayRangeOf(nowMs - 24LL * 3600 * 1000);
    case ReportPreset::week:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday: on a Wednesday 1 - 3 goes back two
        // days, on a Monday 1 - 1 stays on today.
        return SummaryRange{midnightOf(today.addDays(1 - today.dayOfWeek())), tomorrow, std::nullopt};
    case ReportPreset::month:
        return SummaryRange{midnightOf(QDate(today.year(), today.month(), 1)), tomorrow, std::nullopt};
    case ReportPreset::today:
    case ReportPreset::custom:
        break;
    }
    return dayRangeOf(nowMs);
}

SummaryRange dateRange(QDate first, QDate last)
{
    return SummaryRange{midnightOf(first), midnightOf(last.addDays(1)), std::nullopt};
}

QDate firstDayOf(const SummaryRange& range) { return localDate(range.from); }

// `to` is exclusive and is itself the midnight of the following day, so the last covered day is
// the one holding the millisecond before it.
QDate lastDayOf(const SummaryRange& range) { return localDate(range.to - 1); }

QDate firstPickableDay(QDate today) { return QDate(today.year() - 3, 1, 1); }

Result<SummaryRange> checkPickedRange(QDate first, QDate last, QDate today)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return UserError{QStringLiteral("RANGE_INVALID"),
                         QStringLiteral("Bitiş tarihi başlangıçtan önce olamaz"),
                         QStringLiteral("The end date cannot be before the start date")};
    // The order of the two days is settled above, so one test at each end bounds both. With today
    // at 18.12.2026 the first day allowed is 01.01.2023.
    if (first < firstPickableDay(today) || last > today)
        return UserError{QStringLiteral("RANGE_INVALID"),
                         QStringLiteral("Tarihler %1 ile %2 arasında olmalı")
                             .arg(formatReportDate(firstPickableDay(today), AppLanguage::tr),
                                  formatReportDate(today, AppLanguage::tr)),
                         QStringLiteral("Dates must lie between %1 and %2")
                             .arg(formatReportDate(firstPickableDay(today), AppLanguage::en),
                                  formatReportDate(today, AppLanguage::en))};
    return dateRange(first, last);
}

QString formatReportDate(QDate date, AppLanguage language)
{
    return language == AppLanguage::tr ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                       : date.toString(QStringLiteral("M/d/yyyy"));
}

QString formatReportDate(qint64 epochMs, AppLanguage language)
{
    return formatReportDate(localDate(epochMs), language);
}

QString rangeLabel(const SummaryRange& range, AppLanguage language)
{
    const QString first = formatReportDate(firstDayOf(range), language);
    const QString last = formatReportDate(lastDayOf(range), language);
    return first == last ? first : first + QStringLiteral(" \u2013 ") + last;
}

QString exportFileStamp(const SummaryRange& range)
{
    // A single day is written twice, as in "20261218-20261218".
    return firstDayOf(range).toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
           lastDayOf(range).toString(QStringLiteral("yyyyMMdd"));
}
