/*
 * Shows the list of database backups and lets the user make a new one or restore an old one. Both
 * actions are coroutines started from button clicks; they share one busy state that locks the
 * buttons and one message line for failures. A new backup ends with a rebuilt list. A restore is
 * first confirmed, then recorded by the service, and takes effect when the application is
 * reloaded, which can destroy the panel. So each coroutine checks after a wait whether the panel
 * still exists before touching it.
 */
#include "shell/ui/BackupPanel.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/AppReload.h"
#include "shell/BackupError.h"
#include "shell/BackupService.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/ConfirmAction.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rethrows the stored exception to sort it by type: a BackupError brings its own text in the
// user's language, anything else gets a general sentence followed by its description. The pointer
// must not be null, as rethrowing a null one is undefined.
QString backupFailureText(const std::exception_ptr& error, const AppLocalizations& l10n)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackupError& failure) {
        return failure.text(l10n.language());
    } catch (...) {
        return l10n.pick(QStringLiteral("Yedek alınamadı: "),
                         QStringLiteral("The backup could not be made: ")) +
               describeException(error);
    }
}

} // namespace

// Takes out of the container just what the panel uses, so the panel itself can be built without
// one.
BackupServices BackupServices::from(ProviderContainer& container)
{
    return {container.read(backupServiceProvider), container.read(appReloadProvider).reloadApp};
}

// The button, spinner, message line and list layout have to exist before the closing reload(),
// which reaches them through setBusy() and setMessage(). The listLoaded signal of this first load
// is emitted before a caller can connect to it.
BackupPanel::BackupPanel(BackupServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("backupPanel"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* actions = new QHBoxLayout;
    m_backUpNow = makeActionButton(l10n.pick(QStringLiteral("Şimdi yedekle"), QStringLiteral("Back up now")),
                                   QStringLiteral("backup-now"), QStringLiteral("filled"), this);
    m_backUpNow->setIcon(appIcon(AppIcon::shield, AppTheme::of(parent).onPrimary(), 18));
    // A slot can't wait for a coroutine, so the task is detached; backUpNow() reports its own
    // failures.
    connect(m_backUpNow, &QPushButton::clicked, this, [this] { detachTask(backUpNow()); });
    m_spinner = new BusyIndicator(18, 2, this);
    m_spinner->hide();
    actions->addWidget(m_backUpNow);
    actions->addWidget(m_spinner);
    actions->addStretch();
    layout->addLayout(actions);

    auto* note =
        makeLabel(l10n.pick(QStringLiteral("Her gün ve her gün sonunda otomatik yedek alınır; son 14 yedek "
                                           "saklanır."),
                            QStringLiteral("A backup is taken automatically every day and at every day "
                                           "close; the last 14 are kept.")),
                  TextStyle::bodySmall, this);
    note->setWordWrap(true);
    setMuted(note);
    layout->addWidget(note);

    m_message = makeLabel({}, TextStyle::bodyMedium, this);
    m_message->setObjectName(QStringLiteral("backup-message"));
    m_message->setWordWrap(true);
    setTextColor(m_message, AppTheme::of(parent).error());
    m_message->hide();
    layout->addWidget(m_message);

    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    layout->addLayout(m_list);
    layout->addStretch();
    reload();
}

// Units are steps of 1024 with one decimal from KB up: 1023 gives "1023 B", 1536 gives "1.5 KB"
// and 1048576 gives "1.0 MB". The decimal sign is a point in both languages.
QString BackupPanel::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

// Shared by the rows and the question in restore(), so the user sees the same text for a backup in
// both places.
QString BackupPanel::timeText(const QDateTime& time) const
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // The abbreviated date, then the 24-hour time.
    const QString pattern =
        l10n.isTurkish() ? QStringLiteral("d MMM yyyy HH:mm") : QStringLiteral("MMM d, yyyy HH:mm");
    return l10n.locale().toString(time, pattern);
}

// Reads the backups again and rebuilds the rows. When listing fails, the error is shown above an
// empty list. A successful load leaves the message line alone, so a failure that backUpNow() has
// just reported stays visible.
void BackupPanel::reload()
{
    try {
        m_backups = m_services.backups.listBackups();
    } catch (...) {
        m_backups.clear();
        setMessage(describeException(std::current_exception()));
    }
    // Cleared together with the rows: setBusy() walks these pointers and would otherwise reach
    // deleted buttons.
    m_restoreButtons.clear();
    while (QLayoutItem* item = m_list->takeAt(0)) {
        // Deleting a layout item doesn't delete its widget, which is a child of the panel and
        // would stay on screen.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_backups.isEmpty()) {
        auto* empty = new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Henüz yedek yok"), QStringLiteral("No backups yet")),
            {}, nullptr, this);
        empty->setObjectName(QStringLiteral("backup-empty"));
        m_list->addWidget(empty);
    }
    for (qsizetype i = 0; i < m_backups.size(); ++i) {
        // Dividers go between rows, so three backups get two.
        if (i > 0)
            m_list->addWidget(makeDivider(this));
        m_list->addWidget(row(m_backups[i]));
    }
    // The new restore buttons start enabled; this puts them into the current busy state.
    setBusy(m_busy);
    emit listLoaded();
}

QWidget* BackupPanel::row(const BackupInfo& backup)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("backup-") + backup.fileName());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(timeText(backup.time), TextStyle::titleSmall, row));
    auto* detail = new ElidedLabel(backup.fileName() + QStringLiteral(" · ") + sizeText(backup.size), row);
    detail->setFont(textFont(TextStyle::bodySmall));
    setMuted(detail);
    texts->addWidget(detail);
    // The stretch gives the texts the spare width and keeps the button at the end of the row.
    layout->addLayout(texts, 1);
    auto* restoreButton = makeActionButton(l10n.pick(QStringLiteral("Geri yükle"), QStringLiteral("Restore")),
                                           QStringLiteral("backup-restore-") + backup.fileName(),
                                           QStringLiteral("outlined"), row);
    // Captures the backup by value, since reload() replaces m_backups while a click may still be
    // handled with the old entry.
    connect(restoreButton, &QPushButton::clicked, this, [this, backup] { detachTask(restore(backup)); });
    m_restoreButtons.append(restoreButton);
    layout->addWidget(restoreButton);
    return row;
}

// The lock against a second action during a running one: the coroutines themselves don't check
// m_busy, they rely on the disabled buttons.
void BackupPanel::setBusy(bool busy)
{
    m_busy = busy;
    m_backUpNow->setEnabled(!busy);
    m_spinner->setVisible(busy);
    for (QPushButton* button : std::as_const(m_restoreButtons))
        button->setEnabled(!busy);
}

// No value hides the line. An empty string counts as a value and would show a blank one.
void BackupPanel::setMessage(const std::optional<QString>& message)
{
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

// Makes a backup, then refreshes the list whether it worked or not. The panel may be closed during
// the wait; the backup's failure is then still logged, but no widget is touched.
QCoro::Task<void> BackupPanel::backUpNow()
{
    QPointer<BackupPanel> self(this);
    setBusy(true);
    setMessage(std::nullopt);
    bool ok = true;
    try {
        auto backingUp = m_services.backups.createBackup();
        co_await std::move(backingUp);
    } catch (...) {
        ok = false;
        const std::exception_ptr error = std::current_exception();
        logError(QStringLiteral("Yedek alınamadı"), describeException(error));
        if (self)
            self->setMessage(backupFailureText(error, AppLocalizations::of(self)));
    }
    if (!self)
        co_return;
    // Before reload(), which applies m_busy to the rows it creates. backupFinished follows last,
    // when the list is up to date.
    setBusy(false);
    reload();
    emit backupFinished(ok);
}

// Takes the backup by value because the coroutine outlives the call; a reference could dangle
// after the first wait. Order of steps: confirm, record the request, close the dialog, reload the
// application.
QCoro::Task<void> BackupPanel::restore(BackupInfo backup)
{
    QPointer<BackupPanel> self(this);
    // Kept as a local because it is needed again at the end, when the panel may be gone and can't
    // be asked for its language.
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QString date = timeText(backup.time);
    auto asking = confirmAction(
        this,
        {AppIcon::error,
         l10n.pick(QStringLiteral("Yedek geri yüklensin mi?"), QStringLiteral("Restore this backup?")),
         l10n.pick(
             date + QStringLiteral(" tarihli yedek geri yüklenecek. Bu tarihten sonraki yerel değişiklikler "
                                   "kaybolur (mevcut veri önce ayrıca yedeklenir)."),
             QStringLiteral("The backup from ") + date +
                 QStringLiteral(" will be restored. Local changes made after it will be lost (current "
                                "data is backed up separately first).")),
         l10n.pick(QStringLiteral("Geri yükle"), QStringLiteral("Restore")), QStringLiteral("backup-restore"),
         QStringLiteral("backup-restore-confirm")});
    // Declining the question or closing the panel meanwhile ends here, before anything is
    // recorded.
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self)
        co_return;
    setBusy(true);
    // Held here: a successful restore closes the panel and ends the scope that owns the service.
    const std::function<QCoro::Task<bool>()> reloadApp = m_services.reloadApp;
    // This records the request; the data is replaced later, at the reload or the next start. False
    // means the file can't be used, and the panel stays open with a message.
    auto recording = m_services.backups.requestRestore(backup);
    const bool recorded = co_await std::move(recording);
    if (!self)
        co_return;
    setBusy(false);
    if (!recorded) {
        setMessage(l10n.pick(QStringLiteral("Yedek dosyası geçersiz veya bulunamadı"),
                             QStringLiteral("The backup file is invalid or missing")));
        emit restoreRefused();
        co_return;
    }
    logInfo(QStringLiteral("Geri yükleme istendi: ") + backup.path);
    // Fetched while the panel still exists, for the notice at the end. It is a guarded pointer
    // because the reload may destroy the window too.
    QPointer<QWidget> window = self->window();
    // Closes the nearest dialog around the panel. A panel placed directly on a page finds none and
    // stays.
    for (QWidget* ancestor = self->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* dialog = qobject_cast<AppDialog*>(ancestor)) {
            dialog->dismiss();
            break;
        }
    }
    // Calls the local copy, as the panel and its m_services may be gone after the dismissal. From
    // here on, self is not used.
    auto reloading = reloadApp();
    const bool reloaded = co_await std::move(reloading);
    if (reloaded)
        co_return;
    // The application could not reload itself, so the recorded request waits for the next start
    // and the user is told so, if there is still a window to show it in.
    if (window)
        SnackBar::show(
            window,
            l10n.pick(QStringLiteral("Geri yükleme uygulamayı yeniden başlattığınızda uygulanacak"),
                      QStringLiteral("The restore will be applied when you restart the app")),
            std::nullopt, QStringLiteral("backup-restore-later"));
}

void openBackupDialog(QWidget* context, BackupServices services)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Yedekleme"), QStringLiteral("Backup"));
    options.subtitle = l10n.pick(QStringLiteral("Yerel veritabanı yedekleri ve geri yükleme"),
                                 QStringLiteral("Local database backups and restore"));
    options.hideFooter = true;
    options.objectName = QStringLiteral("backupDialog");
    // Captures the services by value, because the dialog keeps this function after
    // openBackupDialog() has returned.
    options.body = [services](QWidget* parent) { return new BackupPanel(services, parent); };
    AppDialog::open(context, std::move(options));
}
