/*
 * Sends documents to the bill printer on behalf of a screen and tells the user how it went. Each
 * public function builds a payload and passes it to storeAndTell(), which stores the job, turns
 * errors and exceptions into a snack bar and returns whether the job was stored. Ticket documents
 * first look up the printer and may ask for a language. Screens can close during any of these
 * waits, so the widget is held by a QPointer and checked again after them.
 */
#include "printing/ui/PrintActions.h"

#include "core/logging/ErrorHooks.h"
#include "core/time/SystemClock.h"
#include "printing/BillPrinterRequests.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintPayloads.h"
#include "printing/PrintingServices.h"
#include "reports/SalesSummaryPrintPayload.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The content of the bill printer's language question: one button per language. Built outside
// any coroutine: GCC 12 destroys a capturing lambda made inside one twice.
std::function<QWidget*(CompactDialog*)> receiptLanguageChoices(QList<Language> languages)
{
    // The list is moved into the returned function, which therefore owns it and can run after the
    // caller's list is gone.
    return [languages = std::move(languages)](CompactDialog* dialog) -> QWidget* {
        auto* content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("receiptLanguageDialog"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(8);
        column->addWidget(makeLabel(
            AppLocalizations::of(dialog).pick(QStringLiteral("Fiş dili"), QStringLiteral("Receipt language")),
            TextStyle::titleLarge, content));
        for (const Language& language : languages) {
            auto* option = new QPushButton(language.name, content);
            option->setObjectName(QStringLiteral("print-lang-") + language.code);
            option->setProperty("variant", QStringLiteral("outlined"));
            // The language code becomes the sheet's result and later the payload's locale. It is
            // captured by value because the loop variable refers to the function's own list.
            QObject::connect(option, &QPushButton::clicked, dialog,
                             [dialog, code = language.code] { dialog->finish(code); });
            column->addWidget(option);
        }
        return content;
    };
}

// Stores the job and tells the outcome; true when stored.
QCoro::Task<bool> storeAndTell(QPointer<QWidget> page,
                               PrintingServices& printing,
                               QString kind,
                               QByteArray payload,
                               QString sentTr,
                               QString sentEn)
{
    // A starting value is needed because the awaited call may throw before it assigns one. It is
    // not shown in that case, as the failure text is looked at first.
    Result<QString> stored = noBillPrinterError();
    std::optional<QString> failure;
    try {
        stored = co_await printOnBillPrinter(printing, std::move(kind), std::move(payload));
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // With the page gone there is nowhere to show a message, but the caller still learns whether
    // the job was stored.
    if (!page)
        co_return !failure && stored.ok();
    const AppLocalizations l10n = AppLocalizations::of(page);
    QString text;
    // An exception's description comes before a returned error, and only when there is neither
    // does the success text appear.
    if (failure)
        text = l10n.pick(QStringLiteral("Yazdırılamadı: "), QStringLiteral("Could not print: ")) + *failure;
    else if (!stored.ok())
        text = l10n.pick(stored.error().turkish, stored.error().english);
    else
        text = l10n.pick(sentTr, sentEn);
    SnackBar::show(page, text, std::nullopt, QStringLiteral("print-action"));
    co_return !failure && stored.ok();
}

} // namespace

// Returns true only when the job was stored. A page closed before that point or a dismissed
// language question gives false without storing anything. The printing services are held by
// reference and must outlive the whole wait.
QCoro::Task<bool> printTicketDocument(QWidget* context,
                                      PrintingServices& printing,
                                      QString kind,
                                      QString ticketId)
{
    QPointer<QWidget> page(context);
    const BillPrinterChoice choice = co_await billPrinterChoice(printing);
    if (!page)
        co_return false;
    std::optional<QString> locale;
    // Without a chosen printer, or with no languages to ask about, the question is skipped and the
    // locale stays empty. The job then still goes to storeAndTell(), which reports the outcome.
    if (choice.printerId && !choice.languagesToAsk.isEmpty()) {
        QCoro::Task<std::optional<QString>> asking =
            showAppBottomSheet<QString>(page, receiptLanguageChoices(choice.languagesToAsk));
        locale = co_await std::move(asking);
        // An empty result means that the sheet was closed without a choice, which cancels the
        // print. The page is checked again because it may have closed along with the sheet.
        if (!locale || !page)
            co_return false;
    }
    // Every argument is a named local: GCC 12 destroys a temporary of a conditional inside a
    // co_await operand twice.
    const bool receipt = kind == PrintJobKind::receipt;
    QByteArray payload = ticketPrintPayload(ticketId, locale);
    QString sentTr =
        receipt ? QStringLiteral("Fiş yazıcıya gönderildi") : QStringLiteral("Adisyon yazıcıya gönderildi");
    QString sentEn =
        receipt ? QStringLiteral("Receipt sent to the printer") : QStringLiteral("Bill sent to the printer");
    // The kind is moved away here, so the receipt test that selects the texts has to come earlier.
    // Any kind other than receipt gets the bill wording.
    QCoro::Task<bool> storing = storeAndTell(page, printing, std::move(kind), std::move(payload),
                                             std::move(sentTr), std::move(sentEn));
    co_return co_await std::move(storing);
}

QCoro::Task<void> printAccountStatement(QWidget* context, PrintingServices& printing, QString customerId)
{
    // The stored flag is dropped, as this function returns nothing; the user learns the outcome
    // from the snack bar alone.
    co_await storeAndTell(context, printing, PrintJobKind::accountStatement, customerPrintPayload(customerId),
                          QStringLiteral("Ekstre yazıcıya gönderildi"),
                          QStringLiteral("Statement sent to printer"));
}

QCoro::Task<bool> printSalesSummary(QWidget* context,
                                    PrintingServices& printing,
                                    SalesSummary summary,
                                    qint64 from,
                                    qint64 to)
{
    // The current time is read when the payload is built and goes into it next to the from and to
    // values, so it stays the same however late the job is printed.
    co_return co_await storeAndTell(
        context, printing, PrintJobKind::salesSummary,
        salesSummaryPrintPayload(summary, from, to, SystemClock::shared()->nowMs()),
        QStringLiteral("Satış raporu yazıcıya gönderildi"), QStringLiteral("Sales report sent to printer"));
}
