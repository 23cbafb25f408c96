#pragma once

// The setting that names the bill printer: bills, receipts, Z reports and statements print there.
#include <QString>

inline const QString receiptPrinterKey = QStringLiteral("print.receipt_printer_id");
