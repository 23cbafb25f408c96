#pragma once

// The rules of the reports dashboard's figures: the change against yesterday, the hours the chart
// shows and the top of its scale.
#include "reports/SalesSummary.h"

#include <QString>

#include <optional>
#include <utility>

// (today − yesterday) ÷ yesterday × 100; none without yesterday or when yesterday is 0.
[[nodiscard]] std::optional<double> percentChange(qint64 today, std::optional<qint64> yesterday);
// "+25.0%", "-3.0%", "+0.0%".
[[nodiscard]] QString changeText(double change);
// From the earlier of 8 and the first hour with sales (today or yesterday) to the later of 22
// and the last such hour.
[[nodiscard]] std::pair<int, int> chartHours(const SalesSummary& today,
                                             const std::optional<SalesSummary>& yesterday);
// The top of the chart's scale in major units: the largest shown value × 1.15, or 100 when all
// are 0.
[[nodiscard]] double chartScaleTop(const SalesSummary& today, const std::optional<SalesSummary>& yesterday);
// An axis value: "1.5k" from 1000 on, else the whole number.
[[nodiscard]] QString axisLabel(double value);
