#pragma once

// "Print report": one SALES_SUMMARY job per press. The button stays disabled while its job is
// being stored, so a quick second press stores nothing more.
#include "reports/SalesSummary.h"
#include "reports/SummaryRange.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QPushButton;
class QWidget;

using PrintSummaryAction =
    std::function<QCoro::Task<bool>(QWidget* context, SalesSummary summary, qint64 from, qint64 to)>;
// The summary and range to print now, none while it is loading.
using PrintedSummary = std::function<std::optional<std::pair<SalesSummary, SummaryRange>>()>;

[[nodiscard]] QPushButton* makePrintSummaryButton(const QString& key,
                                                  PrintedSummary current,
                                                  PrintSummaryAction print,
                                                  QWidget* parent);
