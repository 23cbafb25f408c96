#pragma once

// The documents that go to the bill printer (the setting "print.receipt_printer_id"): bills,
// receipts, account statements, Z reports and sales reports. Each is stored for the printer the
// setting names at that moment, so a job keeps its printer when the setting changes later, and
// the worker is woken. A setting that names no printer, or a printer that is missing or
// inactive, stores nothing.
#include "core/errors/Result.h"
#include "data/tables/LanguagesTable.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class PrintingServices;

// What printing a bill or receipt needs to know first.
struct BillPrinterChoice
{
    std::optional<QString> printerId;
    // The languages to ask for (the default first), when the printer has no language of its own
    // and at least two are active; empty otherwise.
    QList<Language> languagesToAsk;
};

[[nodiscard]] QCoro::Task<BillPrinterChoice> billPrinterChoice(PrintingServices& printing);

// Stores the job for the bill printer: "NO_BILL_PRINTER" without one, "PRINTER_UNAVAILABLE" for a
// printer missing or inactive; the job's id otherwise.
[[nodiscard]] QCoro::Task<Result<QString>> printOnBillPrinter(PrintingServices& printing,
                                                              QString kind,
                                                              QByteArray payloadJson);

// The automatic bill of a ticket whose bill was requested: nothing at all without a usable bill
// printer.
QCoro::Task<void> enqueueBillPrint(PrintingServices& printing, QString ticketId);

[[nodiscard]] UserError noBillPrinterError();
