#pragma once

// The date ranges of the reports: a range is [from, to) in epoch ms, cut at local midnights.
#include "core/enums/AppLanguage.h"
#include "core/errors/Result.h"
#include "reports/SummaryRange.h"

#include <QDate>
#include <QString>

// The quick choices of the sales report; `custom` is a range picked by dates.
enum class ReportPreset
{
    today,
    yesterday,
    week,
    month,
    custom
};

// [local midnight of the moment's day, the next local midnight).
[[nodiscard]] SummaryRange dayRangeOf(qint64 momentMs);
// The range a preset stands for at `nowMs`: today, yesterday, this week from Monday and this
// month from the 1st, each up to tomorrow's midnight. `custom` gives today.
[[nodiscard]] SummaryRange presetRange(ReportPreset preset, qint64 nowMs);
// [first 00:00, the day after last 00:00): the last day counts whole.
[[nodiscard]] SummaryRange dateRange(QDate first, QDate last);
// The first and the last calendar day a range covers.
[[nodiscard]] QDate firstDayOf(const SummaryRange& range);
[[nodiscard]] QDate lastDayOf(const SummaryRange& range);

// The days a picked range may use: from 1 January three years back up to today.
[[nodiscard]] QDate firstPickableDay(QDate today);
// Refuses ("RANGE_INVALID") an end before the start and a day outside [firstPickableDay, today].
[[nodiscard]] Result<SummaryRange> checkPickedRange(QDate first, QDate last, QDate today);

// The local date of an epoch-ms time as a short numeric date: "18.12.2026", "12/18/2026".
[[nodiscard]] QString formatReportDate(qint64 epochMs, AppLanguage language);
[[nodiscard]] QString formatReportDate(QDate date, AppLanguage language);
// One date when the range is a single day, else the first and last day joined by " – ".
[[nodiscard]] QString rangeLabel(const SummaryRange& range, AppLanguage language);
// "yyyyMMdd-yyyyMMdd" of the first and last day, for export file names.
[[nodiscard]] QString exportFileStamp(const SummaryRange& range);
