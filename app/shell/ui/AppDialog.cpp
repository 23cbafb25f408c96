/*
 * Shows a panel at the right edge of a modal overlay and reports once how it ended. Close button,
 * backdrop, Escape and the secondary button lead to finish(false); the primary button goes through
 * runPrimary(), which awaits the caller's action and calls finish(true) only if that succeeds.
 * m_finished keeps the result from being reported twice, even when the panel is destroyed without
 * being closed. showAppDialog() opens a panel and waits for that report.
 */
#include "shell/ui/AppDialog.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

AppDialog* AppDialog::open(QWidget* context, AppDialogOptions options)
{
    QWidget* host = ModalOverlay::hostFor(context);
    auto* dialog = new AppDialog(host, std::move(options));
    // The panel is built first because the overlay takes it as its content, so the overlay's
    // signals can be connected only here and not in the constructor.
    dialog->m_overlay =
        new ModalOverlay(host, ModalOverlay::Placement::rightEdge, dialog, dialog->m_options.width);
    connect(dialog->m_overlay, &ModalOverlay::backdropPressed, dialog, &AppDialog::dismiss);
    connect(dialog->m_overlay, &ModalOverlay::escapePressed, dialog, &AppDialog::dismiss);
    return dialog;
}

AppDialog::AppDialog(QWidget* host, AppDialogOptions options)
    : QWidget(host)
    , m_options(std::move(options))
{
    setObjectName(m_options.objectName);
    const AppLocalizations l10n = AppLocalizations::of(host);
    const AppTheme theme = AppTheme::of(host);
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, theme.surface());
    setPalette(surface);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 12, 12, 12);
    auto* title = new ElidedLabel(m_options.title, this);
    title->setObjectName(QStringLiteral("appDialogTitle"));
    applyTextStyle(title, TextStyle::titleLarge);
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("appDialogClose"));
    close->setIcon(appIcon(AppIcon::close, theme.onSurface()));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")));
    connect(close, &QToolButton::clicked, this, &AppDialog::dismiss);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(makeDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(0);
    if (m_options.subtitle) {
        auto* subtitle = makeLabel(*m_options.subtitle, TextStyle::bodyMedium, content);
        setMuted(subtitle);
        subtitle->setWordWrap(true);
        contentLayout->addWidget(subtitle);
        contentLayout->addSpacing(24);
    }
    if (m_options.body) {
        // The callback gets the scrolled content widget as parent for what it builds, and the
        // result is placed in that widget's layout.
        m_body = m_options.body(content);
        contentLayout->addWidget(m_body);
    }
    contentLayout->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false); // the panel's surface shows through
    layout->addWidget(scroll, 1);

    // Without a footer there is no primary button or busy indicator, which is why setBusy() checks
    // m_primary before touching either.
    if (!m_options.hideFooter) {
        layout->addWidget(makeDivider(this));
        auto* footer = new QWidget(this);
        auto* buttons = new FlowLayout(footer, 12, 8);
        buttons->setRowAlignment(Qt::AlignRight);
        buttons->setContentsMargins(24, 16, 24, 16);
        auto* secondary = new QPushButton(
            m_options.secondaryLabel.value_or(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"))),
            footer);
        secondary->setObjectName(QStringLiteral("appDialogSecondary"));
        secondary->setProperty("variant", QStringLiteral("dangerText"));
        connect(secondary, &QPushButton::clicked, this, [this] {
            // The secondary action runs before the panel reports its end, so its effects are in
            // place when a waiting caller resumes.
            if (m_options.secondaryAction)
                m_options.secondaryAction();
            finish(false);
        });
        buttons->addWidget(secondary);
        m_primary = new QPushButton(
            m_options.primaryLabel.value_or(l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"))),
            footer);
        m_primary->setObjectName(QStringLiteral("appDialogPrimary"));
        m_primary->setProperty("variant", QStringLiteral("filled"));
        // A child of the button, so it is drawn on top of it and moves with it; it stays hidden
        // until setBusy(true).
        m_busyIndicator = new BusyIndicator(20, 2.5, m_primary);
        m_busyIndicator->setColor(theme.onPrimary());
        m_busyIndicator->hide();
        connect(m_primary, &QPushButton::clicked, this, [this] { runPrimary(); });
        buttons->addWidget(m_primary);
        layout->addWidget(footer);
    }
}

AppDialog::~AppDialog()
{
    // A panel that goes away with its host, without finish() having run, still reports false, so
    // that a caller waiting for the signal gets an answer.
    if (!m_finished) {
        m_finished = true;
        emit finished(false);
    }
}

void AppDialog::dismiss() { finish(false); }

void AppDialog::setBusy(bool busy)
{
    // Recorded even without a primary button, since runPrimary() relies on this flag and not on
    // the button's state.
    m_busy = busy;
    if (!m_primary)
        return;
    m_primary->setEnabled(!busy);
    if (busy) {
        // The text is kept in a property while the indicator takes its place, and the other branch
        // reads it back from there.
        m_primary->setProperty("label", m_primary->text());
        m_primary->setText(QString());
        // Centred in the button's current size: a button 96 wide with an indicator 20 wide puts it
        // at x = 38.
        m_busyIndicator->move((m_primary->width() - m_busyIndicator->width()) / 2,
                              (m_primary->height() - m_busyIndicator->height()) / 2);
        m_busyIndicator->show();
    } else {
        m_primary->setText(m_primary->property("label").toString());
        m_busyIndicator->hide();
    }
}

QCoro::Task<void> AppDialog::runPrimary()
{
    // Ignores a press while an earlier action is still running or after the panel has ended.
    if (m_busy || m_finished)
        co_return;
    QPointer<AppDialog> self(this);
    setBusy(true);
    // Without a primary action the button simply confirms: the outcome stays true and the panel
    // closes.
    bool outcome = true;
    if (m_options.primaryAction) {
        // A local copy lives in this coroutine's frame, so the callable and its captures outlast
        // the await even if the panel and its options are destroyed meanwhile.
        std::function<QCoro::Task<bool>()> action = m_options.primaryAction;
        try {
            QCoro::Task<bool> running = action();
            outcome = co_await std::move(running);
        } catch (...) {
            // The panel stays open and usable; the failure is reported like any uncaught one.
            logError(QStringLiteral("Yakalanmamış hata"), describeException(std::current_exception()));
            if (self && !m_finished)
                setBusy(false);
            co_return;
        }
    }
    // The panel may have been dismissed or destroyed during the await; its end was reported then,
    // so the action's outcome is dropped.
    if (!self || m_finished)
        co_return;
    setBusy(false);
    // An action that returns false, for instance after a failed check of the input, leaves the
    // panel open with its button usable again.
    if (outcome)
        finish(true);
}

void AppDialog::finish(bool byPrimary)
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that dismisses or destroys the panel does not cause a
    // second report.
    m_finished = true;
    emit finished(byPrimary);
    if (m_overlay)
        m_overlay->close();
}

QCoro::Task<bool> showAppDialog(QWidget* context, AppDialogOptions options)
{
    QPointer<AppDialog> dialog = AppDialog::open(context, std::move(options));
    // Suspends until the panel ends. The result is true only for a primary action that succeeded;
    // cancelling, dismissing and destruction all give false.
    const bool byPrimary = co_await qCoro(dialog.data(), &AppDialog::finished);
    co_return byPrimary;
}
