#pragma once

// The payload of a "SALES_SUMMARY" print job: the printed sales summary is drawn from it alone.
#include "reports/SalesSummary.h"

#include <QByteArray>

// SALES_SUMMARY: {"from", "to", "printedAt", "revenue", "tickets", "channels" (all four, each
// [tickets, revenue]), "onlineReceived", "onlineRefused", "platforms", "products"} of the range's
// summary (money in minor units, quantities in thousandths).
[[nodiscard]] QByteArray salesSummaryPrintPayload(const SalesSummary& summary,
                                                  qint64 from,
                                                  qint64 to,
                                                  qint64 printedAt);
