/*
 * Checks for an app update on request, offers it in a panel, and downloads and installs it.
 * checkForUpdatesNow() ends in a notice or hands the found update to showUpdateDialog(), which
 * puts an UpdateSheet into an AppDialog and ties its primary button to downloadAndInstall(). That
 * coroutine reports progress and failure back to the sheet through a QPointer, because the panel
 * can be closed while it runs. The services are held by shared_ptr, so they outlive the widgets
 * where needed.
 */
#include "shell/ui/UpdateDialog.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/AppUpdateNotifier.h"
#include "shell/AppUpdater.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

UpdateSheet::UpdateSheet(const AppUpdate& update, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("update-sheet"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QString name = QStringLiteral("Brevano %1 (%2)").arg(update.version).arg(update.build);
    auto* headline = makeLabel(name + l10n.pick(QStringLiteral(" yüklenmeye hazır. Şimdi güncellensin mi?"),
                                                QStringLiteral(" is ready to install. Update now?")),
                               TextStyle::bodyLarge, this);
    headline->setObjectName(QStringLiteral("update-headline"));
    headline->setWordWrap(true);
    layout->addWidget(headline);
    auto* how =
        makeLabel(l10n.pick(QStringLiteral("Uygulama kapanır, güncelleme sessizce kurulur ve Brevano yeniden "
                                           "açılır."),
                            QStringLiteral("The app closes, the update installs silently and Brevano "
                                           "reopens.")),
                  TextStyle::bodySmall, this);
    how->setWordWrap(true);
    setMuted(how);
    layout->addWidget(how);
    if (!update.notes.isEmpty()) {
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Yenilikler"), QStringLiteral("What's new")),
                                    TextStyle::titleSmall, this));
        auto* notes = makeLabel(update.notes, TextStyle::bodyMedium, this);
        notes->setWordWrap(true);
        // Without this QLabel guesses the format, and notes that look like HTML would be rendered
        // as markup.
        notes->setTextFormat(Qt::PlainText);
        layout->addWidget(notes);
    }
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("update-progress"));
    // Tenths of a percent, so the bar moves more finely than the text: 0.256 sets it to 256 while
    // the text says 26.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->hide();
    layout->addWidget(m_bar);
    m_progressText = makeLabel({}, TextStyle::bodySmall, this);
    m_progressText->setObjectName(QStringLiteral("update-progress-text"));
    m_progressText->hide();
    layout->addWidget(m_progressText);
    m_error = makeLabel({}, TextStyle::bodyMedium, this);
    m_error->setObjectName(QStringLiteral("update-error"));
    m_error->setWordWrap(true);
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch();
}

// No value hides the bar and its text, which is the state before a download and after a failure. A
// value shows both: 0.375 sets the bar to 375 and the text to 38 percent.
void UpdateSheet::setProgress(std::optional<double> fraction)
{
    m_progress = fraction;
    m_bar->setVisible(fraction.has_value());
    m_progressText->setVisible(fraction.has_value());
    if (!fraction)
        return;
    m_bar->setValue(int(std::lround(*fraction * 1000)));
    const QString percent = QString::number(std::lround(*fraction * 100));
    // Turkish puts the percent sign before the number and English after it, so the two texts are
    // put together separately.
    m_progressText->setText(
        AppLocalizations::of(this).pick(QStringLiteral("İndiriliyor… %") + percent,
                                        QStringLiteral("Downloading… ") + percent + QLatin1Char('%')));
}

void UpdateSheet::setError(std::optional<QString> error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

namespace {

// Runs the download and the installer; the sheet may go (the panel closed) while it runs, and
// the update still goes ahead.
QCoro::Task<bool> downloadAndInstall(QPointer<UpdateSheet> sheet,
                                     std::shared_ptr<AppUpdater> updater,
                                     AppUpdate update,
                                     AppLanguage language)
{
    // A second try clears the last failure and starts from an empty bar. The parameters are taken
    // by value, so the coroutine keeps its own updater and update after the panel has gone.
    if (sheet) {
        sheet->setError(std::nullopt);
        sheet->setProgress(0.0);
    }
    try {
        auto downloading = updater->downloadUpdate(update, [sheet](double fraction) {
            // Tested at each report, since the sheet can be deleted between two of them; the
            // download carries on without it.
            if (sheet)
                sheet->setProgress(fraction);
        });
        const QString file = co_await std::move(downloading);
        // Reached only when the download gave a file; a failed download throws and goes straight
        // to the handler below.
        auto installing = updater->installUpdate(update, file);
        co_await std::move(installing);
        co_return true;
    } catch (...) {
        // Kept in a variable because the log and the text on the sheet both need it. The log entry
        // is written even when the sheet has gone.
        const std::exception_ptr error = std::current_exception();
        logWarning(QStringLiteral("Güncelleme yapılamadı"), describeException(error));
        if (sheet) {
            sheet->setProgress(std::nullopt);
            sheet->setError(updateErrorText(error, language));
        }
    }
    // Only a failure gets here, as success returned true above.
    co_return false;
}

} // namespace

UpdateServices UpdateServices::from(ProviderContainer& container)
{
    return {container.shared(appUpdaterProvider), container.shared(appUpdateNotifierProvider)};
}

QCoro::Task<void> showUpdateDialog(QWidget* context, UpdateServices services, AppUpdate update)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    const std::shared_ptr<AppUpdater> updater = services.updater;
    const std::shared_ptr<AppUpdateNotifier> notifier = services.notifier;
    // The sheet does not exist yet. This shared slot is filled when the dialog builds its body and
    // read when the primary button is pressed, so both lambdas must hold the same one.
    auto sheet = std::make_shared<QPointer<UpdateSheet>>();
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Yeni sürüm hazır"), QStringLiteral("New version available"));
    options.secondaryLabel = l10n.pick(QStringLiteral("Sonra"), QStringLiteral("Later"));
    options.primaryLabel = l10n.pick(QStringLiteral("Güncelle"), QStringLiteral("Update"));
    options.objectName = QStringLiteral("updateDialog");
    options.body = [sheet, update](QWidget* parent) {
        auto* body = new UpdateSheet(update, parent);
        *sheet = body;
        return body;
    };
    const AppLanguage language = l10n.language();
    options.primaryAction = [sheet, updater, update, language] {
        // Passes a copy of the QPointer as it is at the press, by which time the body has been
        // built.
        return downloadAndInstall(*sheet, updater, update, language);
    };
    // Declined at once when the panel closes, even while a started download runs on.
    AppDialog* dialog = AppDialog::open(context, std::move(options));
    // A close through the primary action is not a refusal, so it leaves the notifier alone. The
    // captured shared_ptr keeps the notifier alive as long as this connection exists.
    QObject::connect(dialog, &AppDialog::finished, notifier.get(), [notifier, update](bool byPrimary) {
        if (!byPrimary)
            notifier->dismiss(update);
    });
    // Makes this function a coroutine, which its return type needs. The task ends once the panel
    // is open and does not wait for the user's answer.
    co_return;
}

QCoro::Task<void> checkForUpdatesNow(QWidget* context, UpdateServices services)
{
    // The widget may be deleted while the check is awaited; the guarded pointer then turns null,
    // where the plain one would dangle.
    QPointer<QWidget> screen(context);
    const std::shared_ptr<AppUpdater> updater = services.updater;
    if (!updater->hasServer()) {
        SnackBar::show(screen,
                       AppLocalizations::of(screen).pick(QStringLiteral("Güncelleme sunucusu ayarlanmamış"),
                                                         QStringLiteral("No update server is set")),
                       std::nullopt, QStringLiteral("update-no-server"));
        co_return;
    }
    // Declared outside the try block so that the handler covers the check alone and not the offer
    // made further down.
    std::optional<AppUpdate> update;
    try {
        auto checking = updater->checkForUpdate();
        update = co_await std::move(checking);
    } catch (...) {
        logWarning(QStringLiteral("Güncelleme denetimi başarısız"),
                   describeException(std::current_exception()));
        // The failure is logged either way, but the notice needs a screen that still exists and is
        // showing.
        if (screen && screen->isVisible())
            SnackBar::show(
                screen,
                AppLocalizations::of(screen).pick(QStringLiteral("Güncelleme sunucusuna ulaşılamadı"),
                                                  QStringLiteral("Could not reach the update server")),
                std::nullopt, QStringLiteral("update-unreachable"));
        co_return;
    }
    // If the user has left the screen meanwhile, the result is dropped without a notice or an
    // offer.
    if (!screen || !screen->isVisible())
        co_return;
    if (!update) {
        SnackBar::show(screen,
                       AppLocalizations::of(screen).pick(QStringLiteral("Brevano güncel"),
                                                         QStringLiteral("Brevano is up to date")),
                       std::nullopt, QStringLiteral("update-none"));
        co_return;
    }
    auto offering = showUpdateDialog(screen, std::move(services), *update);
    co_await std::move(offering);
}
