/*
 * Turns sales figures into what the dashboard shows: a percentage against yesterday with its text,
 * and the hours, height and axis labels of the chart. chartScaleTop takes its hours from
 * chartHours, so the scale follows just the hours in that range. Hourly amounts come in as minor
 * units and leave as major ones.
 */
#include "reports/DashboardFigures.h"

#include <algorithm>
#include <cmath>

std::optional<double> percentChange(qint64 today, std::optional<qint64> yesterday)
{
    if (!yesterday || *yesterday == 0)
        return std::nullopt;
    return double(today - *yesterday) / double(*yesterday) * 100.0;
}

QString changeText(double change)
{
    // One decimal, halves away from zero.
    const double tenths = std::round(change * 10.0) / 10.0;
    // A change of -0.04 rounds to -0.0, which passes >= 0 and gets the plus; swapping in 0.0 keeps
    // a minus sign from following it.
    return (tenths >= 0 ? QStringLiteral("+") : QString()) +
           QString::number(tenths == 0 ? 0.0 : tenths, 'f', 1) + QLatin1Char('%');
}

std::pair<int, int> chartHours(const SalesSummary& today, const std::optional<SalesSummary>& yesterday)
{
    int first = 8;
    int last = 22;
    for (int hour = 0; hour < 24; ++hour) {
        const bool sold = today.hourly[size_t(hour)] > Money::zero ||
                          (yesterday && yesterday->hourly[size_t(hour)] > Money::zero);
        if (sold) {
            first = std::min(first, hour);
            last = std::max(last, hour);
        }
    }
    return {first, last};
}

double chartScaleTop(const SalesSummary& today, const std::optional<SalesSummary>& yesterday)
{
    const auto [first, last] = chartHours(today, yesterday);
    qint64 largest = 0;
    for (int hour = first; hour <= last; ++hour) {
        largest = std::max(largest, today.hourly[size_t(hour)].amountMinor());
        if (yesterday)
            largest = std::max(largest, yesterday->hourly[size_t(hour)].amountMinor());
    }
    // 20000 minor units are 200.00, which gives a top of 230.
    return largest == 0 ? 100.0 : double(largest) / 100.0 * 1.15;
}

QString axisLabel(double value)
{
    if (value >= 1000)
        return QString::number(value / 1000.0, 'f', 1) + QLatin1Char('k');
    return QString::number(value, 'f', 0);
}
