/*
 * Shows the printers in a drop-down and writes a picked one to the settings. Two watches, one of
 * the printer list and one of the stored id, keep their latest value in a field and redraw the
 * whole drop-down, so they may report in either order. A pick is not copied into those fields: it
 * goes to the settings store, and the card then follows what the id watch reports.
 */
#include "printing/ui/ReceiptPrinterCard.h"

#include "core/logging/ErrorHooks.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PrinterCardFrame.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "sync/SettingsStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString billPrinterKey = QStringLiteral("print.receipt_printer_id");

// Runs detached, so no caller learns its outcome: a failed write is caught here and told in a
// snack bar. The card may be destroyed while the write is pending, hence the QPointer; the failure
// then passes without a message. `settings` is a plain pointer and must outlive the task.
QCoro::Task<void> storeChoice(SettingsStore* settings,
                              QPointer<QWidget> card,
                              std::optional<QString> printerId)
{
    try {
        co_await settings->setSetting(billPrinterKey, printerId);
    } catch (...) {
        const QString reason = describeException(std::current_exception());
        if (card)
            SnackBar::show(card,
                           AppLocalizations::of(card).pick(QStringLiteral("Kaydedilemedi: "),
                                                           QStringLiteral("Could not save: ")) +
                               reason,
                           std::nullopt, QStringLiteral("receipt-printer-failed"));
    }
}

} // namespace

ReceiptPrinterCard::ReceiptPrinterCard(PrintingScreenServices services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("receiptPrinterCard"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    QVBoxLayout* texts = printerCardFrame(
        this,
        namedIconPixmap(QStringLiteral("print"), AppTheme::of(parent).primary(), 28, devicePixelRatioF()),
        l10n.pick(QStringLiteral("Adisyon ve tahsilat fişi yazıcısı"),
                  QStringLiteral("Bill and receipt printer")),
        l10n.pick(QStringLiteral("Kasada basılan adisyon ve fişler bu yazıcıya gider."),
                  QStringLiteral("Bills and receipts printed at the register go to this printer.")));
    m_choice = new FormDropDown(QStringLiteral("receipt-printer"),
                                l10n.pick(QStringLiteral("Yazıcı"), QStringLiteral("Printer")), this);
    m_choice->setFixedWidth(260);
    texts->addWidget(m_choice, 0, Qt::AlignLeft);

    SettingsStore* settings = &services.settings;
    connect(m_choice, &FormDropDown::picked, this, [this, settings](const QVariant& value) {
        const QString id = value.toString();
        // The "Not selected" entry carries an empty string, which is stored as nullopt.
        detachTask(storeChoice(settings, this, id.isEmpty() ? std::nullopt : std::optional<QString>(id)));
    });
    PrintingRepository& repository = services.printing.repository();
    repository.watchPrinters(this, [this](const QList<Printer>& printers) {
        m_printers = printers;
        showChoice();
    });
    repository.watchReceiptPrinterId(this, [this](const std::optional<QString>& id) {
        m_chosen = id;
        showChoice();
    });
    // Fills the drop-down even if neither watch has reported yet.
    showChoice();
}

void ReceiptPrinterCard::showChoice()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Clearing and refilling moves the combo box's current index. Its signals stay blocked until
    // the method returns, so that a redraw is not taken for a pick and written to the settings.
    const QSignalBlocker quiet(m_choice->comboBox());
    m_choice->comboBox()->clear();
    m_choice->addEntry(l10n.pick(QStringLiteral("Seçilmedi"), QStringLiteral("Not selected")), QString());
    bool listed = false;
    for (const Printer& printer : m_printers) {
        m_choice->addEntry(printer.name, printer.id);
        listed = listed || (m_chosen && printer.id == *m_chosen);
    }
    // `listed` is true only if m_chosen holds a value, so the dereference is valid.
    m_choice->select(listed ? *m_chosen : QString());
}
