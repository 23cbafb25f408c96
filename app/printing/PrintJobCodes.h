#pragma once

// The stored codes of print jobs: their kinds (also the document kinds of `print_templates`),
// their statuses and the kitchen events.
#include <QString>

namespace PrintJobKind {
inline const QString kitchen = QStringLiteral("KITCHEN");
inline const QString bill = QStringLiteral("BILL");
inline const QString receipt = QStringLiteral("RECEIPT");
inline const QString test = QStringLiteral("TEST");
inline const QString accountStatement = QStringLiteral("ACCOUNT_STATEMENT");
inline const QString zReport = QStringLiteral("Z_REPORT");
inline const QString salesSummary = QStringLiteral("SALES_SUMMARY");
} // namespace PrintJobKind

namespace PrintJobStatus {
inline const QString pending = QStringLiteral("PENDING");
inline const QString printing = QStringLiteral("PRINTING");
inline const QString done = QStringLiteral("DONE");
inline const QString failed = QStringLiteral("FAILED");
inline const QString skipped = QStringLiteral("SKIPPED");
inline const QString forwarded = QStringLiteral("FORWARDED");
} // namespace PrintJobStatus

namespace KitchenEvent {
inline const QString orderCreated = QStringLiteral("ORDER_CREATED");
inline const QString orderUpdated = QStringLiteral("ORDER_UPDATED");
inline const QString orderCancelled = QStringLiteral("ORDER_CANCELLED");
} // namespace KitchenEvent

// The `last_error` of a job that found no usable printer or no document data.
inline const QString noPrinterError = QStringLiteral("NO_PRINTER");
