/*
 * Shows the printers as a live list and turns clicks on a row into a test print, a deletion or an
 * edit. The repository's watch hands each new list to the list items, which call buildRow for the
 * widgets. No action here changes the rows itself: a saved or deleted printer reaches them through
 * that watch. Test prints and deletions run as detached tasks, or through the delete button, and
 * hold the page as a QPointer because it can close while they wait.
 */
#include "printing/ui/PrintersScreen.h"

#include "core/logging/ErrorHooks.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrinterEditorState.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PreviewPrinterCard.h"
#include "printing/ui/PrintQueuePanel.h"
#include "printing/ui/PrinterConnectionView.h"
#include "printing/ui/PrinterEditor.h"
#include "printing/ui/ReceiptPrinterCard.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes its arguments by value: the coroutine goes on after the click handler has returned, when
// references to the handler's data would dangle.
QCoro::Task<void> queueTestPrint(PrintingServices* printing, QPointer<QWidget> page, QString printerId)
{
    // Empty means the job was queued, so one optional carries both the outcome and the error text
    // to the notice below.
    std::optional<QString> failure;
    try {
        co_await printing->enqueuePrintJob(PrintJobKind::test, QByteArrayLiteral("{}"), printerId);
        // Comes after the awaited enqueue, so the new job is already in the queue when the queue
        // is kicked.
        kickPrintQueue(*printing);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // The page may have closed during the wait. Only the notice is dropped then; a job already
    // queued stays queued.
    if (!page)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(page);
    SnackBar::show(page,
                   failure ? l10n.pick(QStringLiteral("Test baskısı kuyruğa alınamadı: "),
                                       QStringLiteral("Could not queue the test print: ")) +
                                 *failure
                           : l10n.pick(QStringLiteral("Test baskısı kuyruğa alındı"),
                                       QStringLiteral("Test print queued")),
                   std::nullopt, QStringLiteral("printer-test-queued"));
}

} // namespace

// Joins only the parts a printer has, so no separator stands beside an empty part. With the locale
// "en" the header's example gains a last part: "CP857 · English".
QString printerRowSubtitle(const Printer& printer, bool turkish)
{
    const AppLocalizations l10n(turkish ? AppLanguage::tr : AppLanguage::en);
    QStringList parts{connectionLabel(printer.connection, l10n)};
    // These two connections have no address to show.
    if (printer.connection != printerConnection::preview && printer.connection != printerConnection::sunmi)
        parts.append(printer.address);
    parts.append(QString::number(printer.paperWidth) + QStringLiteral(" mm"));
    parts.append(printer.codepage);
    // Each language is written in its own name, whatever the UI language. A set locale other than
    // "en" reads "Türkçe", and a printer without one gets no language part.
    if (printer.locale)
        parts.append(*printer.locale == QLatin1String("en") ? QStringLiteral("English")
                                                            : QStringLiteral("Türkçe"));
    return parts.join(QStringLiteral(" · "));
}

PrintersScreen::PrintersScreen(PrintingScreenServices services, QWidget* parent, DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("printersScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Yazıcılar"), QStringLiteral("Printers"));
    options.subtitle = l10n.pick(QStringLiteral("Bağlantı, kağıt, karakter tablosu"),
                                 QStringLiteral("Connection, paper, code page"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Yazıcı"), QStringLiteral("New Printer"));
    // The task's answer, saved or not, is not needed here, since the watch below brings a new
    // printer into the list.
    options.addAction = [this] { editPrinter(this, m_services, std::nullopt); };
    options.timers = std::move(timers);
    options.extraSections = {new PreviewPrinterCard(services, this), new ReceiptPrinterCard(services, this),
                             new PrintQueuePanel(services, this)};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    m_items = std::make_unique<ListPageItems<Printer>>(
        m_page, [](const Printer& printer) { return printer.name + QLatin1Char(' ') + printer.address; },
        [this](const Printer& printer, QWidget* rowParent) { return buildRow(printer, rowParent); });
    // Set up last because the callback uses m_items, which must exist when the first list arrives.
    services.printing.repository().watchPrinters(
        this, [this](const QList<Printer>& printers) { m_items->setItems(printers); });
}

// Defined here because the header only declares ListPageItems, and the unique_ptr needs the
// complete type to delete it.
PrintersScreen::~PrintersScreen() = default;

// The handlers keep copies of the id or of the whole printer, because `printer` is a reference
// that need not outlast this call.
QWidget* PrintersScreen::buildRow(const Printer& printer, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    PrintingServices* printing = &m_services.printing;
    const QPointer<QWidget> self(this);
    auto* test =
        new QPushButton(l10n.pick(QStringLiteral("Test Baskısı"), QStringLiteral("Test Print")), parent);
    test->setIcon(QIcon(
        namedIconPixmap(QStringLiteral("print"), AppTheme::of(this).primary(), 18, devicePixelRatioF())));
    test->setObjectName(QStringLiteral("printer-test-") + printer.name);
    test->setProperty("variant", QStringLiteral("text"));
    test->setCursor(Qt::PointingHandCursor);
    connect(test, &QPushButton::clicked, this,
            [printing, self, id = printer.id] { detachTask(queueTestPrint(printing, self, id)); });
    auto* remove = new DeleteButton(
        printer.name,
        [printing, self, id = printer.id] {
            return deleteAndTell(self, printing->repository().deletePrinter(id));
        },
        parent);
    auto* row = new SettingsListRow(QStringLiteral("printer-") + printer.name, nullptr, printer.name,
                                    printerRowSubtitle(printer, l10n.language() == AppLanguage::tr),
                                    QList<QWidget*>{test, remove}, parent);
    const QColor primary = AppTheme::of(this).primary();
    row->setTile(connectionIcon(printer.connection, primary, 22, devicePixelRatioF()), primary);
    row->setActiveBadge(printer.isActive);
    // The editor opens with the values this row was built from, so a changed printer needs a newly
    // built row.
    const Printer shown = printer;
    connect(row, &SettingsListRow::clicked, this, [this, shown] { editPrinter(this, m_services, shown); });
    return row;
}
