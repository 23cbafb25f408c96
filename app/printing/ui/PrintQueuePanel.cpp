/*
 * Shows the recent print jobs as rows and lets the user retry one or clear the finished ones. Two
 * watches feed the panel, one with the jobs and one with the printers; each stores its answer in a
 * member and has the whole list rebuilt from both. The buttons change nothing on screen
 * themselves: they start a detached task on the repository, and the new state comes back through
 * the watch. Only a failure is reported directly, in a notice.
 */
#include "printing/ui/PrintQueuePanel.h"

#include "core/logging/ErrorHooks.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PrintJobLabels.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// A failed retry or clearing is told; a success shows itself in the list.
QCoro::Task<void> runAndTellFailure(QCoro::Task<void> action, QPointer<QWidget> panel)
{
    std::optional<QString> failure;
    try {
        // The task handed in keeps an exception thrown inside it until it is awaited, so this
        // await is where a failed retry or clearing surfaces.
        co_await std::move(action);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // The panel may have been destroyed while the action ran; the pointer is then null and the
    // failure is dropped, as there is no widget left to show it over.
    if (failure && panel)
        SnackBar::show(panel,
                       AppLocalizations::of(panel).pick(QStringLiteral("İşlem yapılamadı: "),
                                                        QStringLiteral("Could not do that: ")) +
                           *failure,
                       std::nullopt, QStringLiteral("print-queue-failed"));
}

// The id is taken by value because the coroutine goes on after the click handler has returned; a
// reference could dangle after the first suspension.
QCoro::Task<void> retryAndKick(PrintingServices* printing, QString id)
{
    // The order matters: the queue is kicked only once the retry has been awaited. If retryJob
    // throws, the kick is skipped and the exception reaches runAndTellFailure.
    co_await printing->repository().retryJob(id);
    kickPrintQueue(*printing);
}

QCoro::Task<void> clearFinished(PrintingServices* printing)
{
    co_await printing->repository().clearFinished();
}

} // namespace

PrintQueuePanel::PrintQueuePanel(PrintingScreenServices services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("printQueuePanel"));
    setProperty("card", true);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(l10n.pick(QStringLiteral("Yazdırma kuyruğu"), QStringLiteral("Print queue")),
                                TextStyle::titleMedium, this, 600),
                      1);
    m_clear = new QPushButton(
        l10n.pick(QStringLiteral("Bitenleri temizle"), QStringLiteral("Clear finished")), this);
    m_clear->setObjectName(QStringLiteral("print-queue-clear"));
    m_clear->setProperty("variant", QStringLiteral("text"));
    m_clear->setIcon(QIcon(namedIconPixmap(QStringLiteral("clear_all"), AppTheme::of(parent).primary(), 18,
                                           devicePixelRatioF())));
    m_clear->setEnabled(false);
    PrintingServices* printing = &services.printing;
    connect(m_clear, &QPushButton::clicked, this,
            [this, printing] { detachTask(runAndTellFailure(clearFinished(printing), this)); });
    header->addWidget(m_clear);
    column->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    column->addLayout(m_rows);

    // The two watches may answer in either order. A row drawn before the printer names are known
    // shows the kind alone and gains its printer at the next rebuild.
    printing->repository().watchRecentJobs(this, [this](const QList<PrintJob>& jobs) {
        m_jobs = jobs;
        showJobs();
    });
    printing->repository().watchPrinters(this, [this](const QList<Printer>& printers) {
        m_printerNames.clear();
        for (const Printer& printer : printers)
            m_printerNames.insert(printer.id, printer.name);
        showJobs();
    });
    // Draws from whatever is stored by now; with no jobs yet that is the empty text, so the panel
    // is not blank while waiting for the first answer.
    showJobs();
}

void PrintQueuePanel::showJobs()
{
    // Rows are never updated in place but built anew on each change, so do not keep a pointer to a
    // row or its buttons between calls.
    clearLayout(m_rows);
    m_clear->setEnabled(!m_jobs.isEmpty());
    if (m_jobs.isEmpty()) {
        auto* empty = makeLabel(AppLocalizations::of(this).pick(QStringLiteral("Kuyrukta iş yok"),
                                                                QStringLiteral("The queue is empty")),
                                TextStyle::bodyMedium, this);
        empty->setObjectName(QStringLiteral("print-queue-empty"));
        setMuted(empty);
        m_rows->addWidget(empty);
        return;
    }
    for (const PrintJob& job : m_jobs)
        m_rows->addWidget(buildRow(job));
}

QWidget* PrintQueuePanel::buildRow(const PrintJob& job)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("print-job-") + job.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto* badge = new QLabel(row);
    badge->setPixmap(jobStatusIcon(job.status, this, 20));
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    line->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QString title = documentKindLabel(job.kind, l10n);
    // A job may have no printer, or one whose name is not in the current list; the title is then
    // just the kind, "Bill" instead of "Bill · Bar".
    if (job.printerId && m_printerNames.contains(*job.printerId))
        title += QStringLiteral(" · ") + m_printerNames.value(*job.printerId);
    auto* titleLabel = new ElidedLabel(title, row);
    titleLabel->setFont(textFont(TextStyle::titleSmall));
    texts->addWidget(titleLabel);
    QString subtitle = QDateTime::fromMSecsSinceEpoch(job.createdAt).toString(QStringLiteral("HH:mm")) +
                       QStringLiteral(" · ") + jobStatusLabel(job.status, l10n);
    // A job that is done can still carry an error text; it is left out so that a printed job does
    // not read as a problem.
    if (job.lastError && job.status != PrintJobStatus::done)
        subtitle += QStringLiteral(" · ") + *job.lastError;
    auto* subtitleLabel = new WrappedLabel(subtitle, row);
    subtitleLabel->setFont(textFont(TextStyle::bodySmall));
    subtitleLabel->setWordWrap(true);
    // Caps the text at two lines plus 2 pixels, so a long error cannot stretch the row: a line
    // spacing of 16 gives 34. The font has to be set before this, as the metrics are those of the
    // label's current font.
    subtitleLabel->setMaximumHeight(subtitleLabel->fontMetrics().lineSpacing() * 2 + 2);
    setMuted(subtitleLabel);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);

    if (job.status == PrintJobStatus::failed || job.status == PrintJobStatus::skipped) {
        auto* retry = new QPushButton(l10n.pick(QStringLiteral("Tekrar dene"), QStringLiteral("Retry")), row);
        retry->setObjectName(QStringLiteral("print-job-retry-") + job.id);
        retry->setProperty("variant", QStringLiteral("text"));
        PrintingServices* printing = &m_services.printing;
        // The id is copied into the handler because the job reference points into m_jobs, which
        // the next update replaces.
        connect(retry, &QPushButton::clicked, this, [this, printing, id = job.id] {
            detachTask(runAndTellFailure(retryAndKick(printing, id), this));
        });
        line->addWidget(retry, 0, Qt::AlignVCenter);
    }
    return row;
}
