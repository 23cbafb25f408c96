/*
 * Queues a ticket's bill for the configured receipt printer.
 */
#include "pos/BillPrinting.h"

#include "core/time/SystemClock.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintPayloads.h"
#include "printing/PrintingRepository.h"
#include "sync/SettingsStore.h"

// The ticket id is taken by value to survive suspensions; the database and writer are references
// and must outlive the task. True means the job was queued, not that it was printed.
QCoro::Task<bool> enqueueBillPrint(AppDatabase& database, SyncWriteContext& writer, QString ticketId)
{
    SettingsStore settings(database, writer);
    const std::optional<QString> printerId =
        co_await settings.getSetting(QStringLiteral("print.receipt_printer_id"));
    // An unset and an empty printer id are treated alike: nothing is queued.
    if (!printerId || printerId->isEmpty())
        co_return false;
    PrintingRepository printing(database, writer, SystemClock::shared());
    co_await printing.enqueuePrintJob(PrintJobKind::bill, printerId, std::nullopt, std::nullopt,
                                      ticketPrintPayload(ticketId));
    co_return true;
}
