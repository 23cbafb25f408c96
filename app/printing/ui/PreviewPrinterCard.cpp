/*
 * Offers the on-screen printer on a card with one button that sets it up and one that opens its
 * outputs. Both clicks start detached coroutines, so the interface stays usable while they run.
 * The set-up reports back through a snack bar, and the second button's label and enabled state
 * follow the preview store's change signal.
 */
#include "printing/ui/PreviewPrinterCard.h"

#include "core/logging/ErrorHooks.h"
#include "printing/PreviewPrinterSetup.h"
#include "printing/PrinterEditorState.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PreviewOutputsPanel.h"
#include "printing/ui/PrinterCardFrame.h"
#include "printing/ui/PrinterConnectionView.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The card is held by a QPointer because it may be destroyed while the set-up is awaited. The
// repository is a plain pointer and must outlive the task. The name is taken by value, so it lives
// in the coroutine frame.
QCoro::Task<void> setUpAndTell(PrintingRepository* printing, QPointer<QWidget> card, QString name)
{
    std::optional<PreviewPrinterSetup> setup;
    QString failure;
    try {
        setup = co_await setupPreviewPrinter(*printing, name);
    } catch (...) {
        // The exception ends here as text, and the empty optional then marks the failure. The
        // message is shown after the catch block, once it is known that the card still exists.
        failure = describeException(std::current_exception());
    }
    // A vanished card only drops the message; a set-up that has completed stays in place.
    if (!card)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(card);
    if (!setup) {
        SnackBar::show(card,
                       l10n.pick(QStringLiteral("Önizleme yazıcısı kurulamadı: "),
                                 QStringLiteral("Could not set up the preview printer: ")) +
                           failure,
                       std::nullopt, QStringLiteral("preview-printer-failed"));
        co_return;
    }
    // The number of assignments the set-up reports goes into the message, so 3 reads "Preview
    // printer ready (3 assignments)".
    const QString count = QString::number(setup->assignments);
    showSavedSnackBar(
        card, l10n.pick(QStringLiteral("Önizleme yazıcısı hazır (") + count + QStringLiteral(" atama)"),
                        QStringLiteral("Preview printer ready (") + count + QStringLiteral(" assignments)")));
}

} // namespace

PreviewPrinterCard::PreviewPrinterCard(PrintingScreenServices services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("previewPrinterCard"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    QVBoxLayout* texts = printerCardFrame(
        this,
        connectionIcon(printerConnection::preview, AppTheme::of(parent).primary(), 28, devicePixelRatioF()),
        l10n.pick(QStringLiteral("Önizleme yazıcısı (test)"), QStringLiteral("Preview printer (test)")),
        l10n.pick(
            QStringLiteral("Kağıda basmadan fiş, adisyon, mutfak ve Z raporu çıktılarını ekranda gösterir."),
            QStringLiteral("Shows receipts, bills, kitchen tickets and Z reports on screen without paper.")));

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 8, 8);
    auto* install = new QPushButton(
        l10n.pick(QStringLiteral("Önizleme yazıcısı kur"), QStringLiteral("Set up preview printer")),
        buttons);
    install->setObjectName(QStringLiteral("preview-printer-install"));
    install->setProperty("variant", QStringLiteral("filled"));
    PrintingServices* printing = &services.printing;
    connect(install, &QPushButton::clicked, this, [this, printing] {
        // Picked at the click and not when the card is built, so the printer gets its name in the
        // language in use at that moment.
        const QString name = AppLocalizations::of(this).pick(QStringLiteral("Önizleme Yazıcısı"),
                                                             QStringLiteral("Preview Printer"));
        detachTask(setUpAndTell(&printing->repository(), this, name));
    });
    flow->addWidget(install);
    m_open = new QPushButton(buttons);
    m_open->setObjectName(QStringLiteral("preview-printer-open"));
    m_open->setProperty("variant", QStringLiteral("outlined"));
    // Clicking again while the dialog is open does nothing, since showPreviewDialog() returns
    // early then.
    connect(m_open, &QPushButton::clicked, this,
            [this, printing] { detachTask(showPreviewDialog(this, printing->previews())); });
    flow->addWidget(m_open);
    texts->addWidget(buttons);

    connect(&printing->previews(), &PrintPreviewStore::outputsChanged, this, &PreviewPrinterCard::showCount);
    // The signal reports only later changes, so the first label and enabled state are set here. It
    // has to come after m_open is created.
    showCount();
}

void PreviewPrinterCard::showCount()
{
    const int count = int(m_services.printing.previews().outputs().size());
    const QString number = QString::number(count);
    m_open->setText(AppLocalizations::of(this).pick(QStringLiteral("Çıktılar (") + number + QLatin1Char(')'),
                                                    QStringLiteral("Outputs (") + number + QLatin1Char(')')));
    // With no outputs the button reads "Outputs (0)" and cannot be pressed, so the dialog is not
    // opened from here on an empty list.
    m_open->setEnabled(count > 0);
}
