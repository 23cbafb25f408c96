/*
 * Reads the bill printer setting afresh for each print, so a newly chosen printer counts from the
 * next one, and leaves the job itself to the injected request function.
 */
#include "reports/ZReportPrinter.h"

#include "printing/BillPrinterRequests.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintPayloads.h"
#include "sync/SettingsStore.h"

namespace {

// The branch's bill printer, as the printer settings store it.
const QString billPrinterSetting = QStringLiteral("print.receipt_printer_id");

} // namespace

ZReportPrinter::ZReportPrinter(SettingsStore& settings, RequestPrint requestPrint)
    : m_settings(settings)
    , m_requestPrint(std::move(requestPrint))
{
}

// The id is taken by value because the coroutine may suspend while the caller's string goes away.
QCoro::Task<Result<QString>> ZReportPrinter::print(QString workPeriodId)
{
    const std::optional<QString> printerId = co_await m_settings.getSetting(billPrinterSetting);
    // A blank setting counts as no printer.
    if (!printerId || printerId->trimmed().isEmpty())
        co_return noBillPrinterError();
    QCoro::Task<Result<QString>> request =
        m_requestPrint(PrintJobKind::zReport, workPeriodPrintPayload(workPeriodId), *printerId);
    co_return co_await std::move(request);
}
