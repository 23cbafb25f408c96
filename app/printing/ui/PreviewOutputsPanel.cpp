/*
 * Shows the store's print outputs as a row of chips above one drawn receipt, and opens that view
 * in a dialog. The store's change signal leads to follow(), which settles which job is selected,
 * and then to showOutputs(), which rebuilds the whole content from the store. A chip click changes
 * only the selection and queues the same rebuild. Between rebuilds the panel keeps just two job
 * ids, while the outputs stay in the store, which must outlive the panel.
 */
#include "printing/ui/PreviewOutputsPanel.h"

#include "printing/PreviewOutput.h"
#include "printing/ui/PreviewPaper.h"
#include "printing/ui/PrintJobLabels.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One flag for the whole process, so a second dialog is refused even when asked for from another
// widget.
bool s_dialogOpen = false;

} // namespace

PreviewOutputsPanel::PreviewOutputsPanel(PrintPreviewStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("previewOutputsPanel"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    connect(&store, &PrintPreviewStore::outputsChanged, this, &PreviewOutputsPanel::follow);
    follow();
}

// Compares the front job id with the one seen last time. If the front goes from A to B, B is
// selected. If the signal comes while A is still in front, a choice made by chip survives. An
// emptied store gives an empty id, which also resets the selection.
void PreviewOutputsPanel::follow()
{
    const QList<PreviewOutput>& outputs = m_store.outputs();
    const QString newest = outputs.isEmpty() ? QString() : outputs.front().jobId;
    // A new print takes the front; an older choice stays until then.
    if (newest != m_newest)
        m_selected = newest;
    m_newest = newest;
    showOutputs();
}

void PreviewOutputsPanel::showOutputs()
{
    // Everything is built anew each time, so no widget has to be kept in step with the store.
    clearLayout(m_layout);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QList<PreviewOutput>& outputs = m_store.outputs();
    if (outputs.isEmpty()) {
        auto* empty = new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Henüz çıktı yok"), QStringLiteral("No outputs yet")),
            std::nullopt, nullptr, this);
        empty->setObjectName(QStringLiteral("preview-empty"));
        m_layout->addWidget(empty);
        m_layout->addStretch(1);
        return;
    }
    // The front output is the fallback for a selected id that is not in the list. The pointer
    // refers into the store's own list and is used only within this call.
    const PreviewOutput* shown = &outputs.front();
    for (const PreviewOutput& output : outputs) {
        if (output.jobId == m_selected)
            shown = &output;
    }

    auto* chipsArea = new QScrollArea(this);
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget(chipsArea);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 4, 0, 8);
    chipRow->setSpacing(8);
    for (const PreviewOutput& output : outputs) {
        const QString label = documentKindLabel(output.kind, l10n) + QStringLiteral(" · ") +
                              QDateTime::fromMSecsSinceEpoch(output.at).toString(QStringLiteral("HH:mm:ss"));
        // Comparing addresses marks exactly one chip, because both loops walk the same list in the
        // store.
        auto* chip = new ChipButton(label, &output == shown, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("preview-chip-") + output.jobId);
        // The id is captured by value, since the output it comes from belongs to the store and may
        // be gone by the time of the click.
        connect(chip, &ChipButton::clicked, this, [this, id = output.jobId] {
            m_selected = id;
            // The rebuild clears the layout that holds the clicked chip, so it waits for the event
            // loop instead of running inside that chip's own signal.
            QMetaObject::invokeMethod(
                this, [this] { showOutputs(); }, Qt::QueuedConnection);
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    chipsArea->setWidget(chips);
    // The height is fixed from the chips' size hint plus 8 px, as the area does not scroll
    // vertically.
    chipsArea->setFixedHeight(chips->sizeHint().height() + 8);
    m_layout->addWidget(chipsArea);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(
        namedIconPixmap(QStringLiteral("print"), AppTheme::of(this).onSurface(), 18, devicePixelRatioF()));
    header->addWidget(icon);
    // Up to 32 characters per line counts as 58 mm paper and anything wider as 80 mm, so 42 or 48
    // both read "80 mm".
    QString line = shown->printerName + QStringLiteral(" · ") +
                   (shown->charsPerLine <= 32 ? QStringLiteral("58 mm") : QStringLiteral("80 mm"));
    if (shown->copies > 1)
        line += QStringLiteral(" · ") + QString::number(shown->copies) +
                l10n.pick(QStringLiteral(" kopya"), QStringLiteral(" copies"));
    auto* info = new ElidedLabel(line, this);
    info->setFont(textFont(TextStyle::titleSmall));
    header->addWidget(info, 1);
    auto* clear = new QPushButton(l10n.pick(QStringLiteral("Temizle"), QStringLiteral("Clear")), this);
    clear->setObjectName(QStringLiteral("preview-clear"));
    clear->setProperty("variant", QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, [this] { m_store.clear(); });
    header->addWidget(clear);
    m_layout->addLayout(header);

    auto* paper = new PreviewPaper(*shown, this);
    paper->setObjectName(QStringLiteral("preview-paper-") + shown->jobId);
    m_layout->addWidget(paper, 0, Qt::AlignHCenter);
    if (shown->openDrawer) {
        auto* drawer =
            makeLabel(l10n.pick(QStringLiteral("Para çekmecesi açılır"), QStringLiteral("Cash drawer opens")),
                      TextStyle::bodyMedium, this);
        drawer->setAlignment(Qt::AlignCenter);
        setMuted(drawer);
        m_layout->addWidget(drawer);
    }
    m_layout->addStretch(1);
}

bool previewDialogOpen() { return s_dialogOpen; }

QCoro::Task<void> showPreviewDialog(QWidget* context, PrintPreviewStore& store)
{
    if (s_dialogOpen || !context)
        co_return;
    // Set before the first suspension, so a second call made while the dialog is open returns at
    // once.
    s_dialogOpen = true;
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Yazıcı önizlemesi"), QStringLiteral("Printer preview"));
    options.subtitle = l10n.pick(QStringLiteral("Bu çıktılar kağıda basılmadı"),
                                 QStringLiteral("These outputs were not printed"));
    options.width = 520;
    options.hideFooter = true;
    options.objectName = QStringLiteral("previewDialog");
    options.body = [&store](QWidget* parent) -> QWidget* { return new PreviewOutputsPanel(store, parent); };
    try {
        co_await showAppDialog(context, std::move(options));
    } catch (...) {
        // The flag is cleared on failure too; otherwise one exception would block the dialog until
        // the program restarts.
        s_dialogOpen = false;
        throw;
    }
    s_dialogOpen = false;
}
