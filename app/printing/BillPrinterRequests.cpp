/*
 * Works out which printer takes bills and stores print jobs for it. The setting is read from the
 * store on each call, never cached, so a change takes effect with the next document. A caller can
 * first ask billPrinterChoice whether a printer is set and which languages to offer, then pass the
 * finished payload to printOnBillPrinter.
 */
#include "printing/BillPrinterRequests.h"

#include "data/AppDatabase.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintPayloads.h"
#include "printing/PrintingServices.h"
#include "printing/ReceiptPrinterKey.h"

namespace {

// An empty setting counts as unset, so callers only have to test for nullopt.
QCoro::Task<std::optional<QString>> billPrinterId(PrintingServices& printing)
{
    const std::optional<QString> id = co_await printing.settings().getSetting(receiptPrinterKey);
    co_return id && !id->isEmpty() ? id : std::nullopt;
}

} // namespace

UserError noBillPrinterError()
{
    return UserError{QStringLiteral("NO_BILL_PRINTER"),
                     QStringLiteral("Adisyon yazıcısı seçilmedi (Ayarlar → Yazıcılar)"),
                     QStringLiteral("No bill printer selected (Settings → Printers)")};
}

QCoro::Task<BillPrinterChoice> billPrinterChoice(PrintingServices& printing)
{
    BillPrinterChoice choice;
    choice.printerId = co_await billPrinterId(printing);
    if (!choice.printerId)
        co_return choice;
    // A printer row that isn't found doesn't stop here: the languages are still offered, and
    // printerId stays set.
    const std::optional<Printer> printer = co_await printing.repository().printerById(*choice.printerId);
    if (printer && printer->locale && !printer->locale->isEmpty())
        co_return choice;
    AppDatabase& database = printing.repository().database();
    const QList<Language> languages = co_await database.select(
        database.languages(),
        QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY is_default DESC, code"));
    // With a single active language there is nothing to choose, so the list stays empty.
    if (languages.size() >= 2)
        choice.languagesToAsk = languages;
    co_return choice;
}

QCoro::Task<Result<QString>> printOnBillPrinter(PrintingServices& printing,
                                                QString kind,
                                                QByteArray payloadJson)
{
    const std::optional<QString> printerId = co_await billPrinterId(printing);
    if (!printerId)
        co_return noBillPrinterError();
    co_return co_await printing.requestPrint(std::move(kind), std::move(payloadJson), *printerId);
}

// The result is dropped, so the caller isn't told when no job was stored.
QCoro::Task<void> enqueueBillPrint(PrintingServices& printing, QString ticketId)
{
    const Result<QString> stored =
        co_await printOnBillPrinter(printing, PrintJobKind::bill, ticketPrintPayload(ticketId));
    Q_UNUSED(stored);
}
