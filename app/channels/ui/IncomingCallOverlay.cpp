/*
 * Shows the open calls as a column of cards in the host's top right corner. The caller service
 * pushes lists to onList(), which sounds the alert for new ids and hands over to rebuild(); that
 * filters the list by the clock, recreates the cards when the result differs, and lets place()
 * size the column. The timer repeats rebuild() because visibility can change with time alone. A
 * card's signals lead back to the service, either to dismiss the call or through startTakeaway()
 * to open a ticket.
 */
#include "channels/ui/IncomingCallOverlay.h"

#include "backoffice/StaffSessionNotifier.h"
#include "channels/ui/IncomingCallCard.h"
#include "core/config/Preferences.h"
#include "core/logging/ErrorHooks.h"
#include "core/time/SystemClock.h"
#include "pos/ui/DeliveryDetailsDialog.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/AlertSoundSettings.h"
#include "shell/AppLocalizations.h"
#include "shell/AppRoutes.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

// The callbacks hold the container by reference, so it must outlive the overlay that uses them.
IncomingCallServices IncomingCallServices::from(ProviderContainer& container)
{
    IncomingCallServices services;
    services.calls = &container.read(callerIdServiceProvider);
    services.playAlert = [&container] {
        // Read at each alert, so a changed sound setting applies from the next call on.
        const AlertSoundSetting setting =
            loadAlertSoundSettings(container.read(sharedPreferencesProvider)).value(AlertEvent::incomingCall);
        detachTask(container.read(alertPlayerProvider).play(setting));
    };
    services.signedInUser = [&container]() -> std::optional<QString> {
        const std::optional<StaffSession>& session = container.read(staffSessionProvider).session();
        return session ? std::optional<QString>(session->user.id) : std::nullopt;
    };
    services.askDetails = [&container](QWidget* context, DeliveryDetails initial) {
        const AppLocalizations l10n = AppLocalizations::of(context);
        DeliveryDialogOptions options;
        options.title = l10n.pick(QStringLiteral("Yeni paket"), QStringLiteral("New takeaway"));
        options.primaryLabel = l10n.pick(QStringLiteral("Adisyon aç"), QStringLiteral("Open ticket"));
        options.phoneRequired = true;
        return showDeliveryDetails(context, container, std::move(initial), std::move(options));
    };
    services.clock = SystemClock::shared();
    return services;
}

IncomingCallOverlay::IncomingCallOverlay(IncomingCallServices services, QWidget* host)
    : QWidget(host)
    , m_services(std::move(services))
    , m_host(host)
    , m_column(new QVBoxLayout(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("incoming-calls"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // The overlay sets its own geometry, so it has to watch the host to follow its size.
    host->installEventFilter(this);
    m_timer->setInterval(rebuildMs);
    connect(m_timer, &QTimer::timeout, this, &IncomingCallOverlay::rebuild);
    m_timer->start();
    m_services.calls->watchRecentCalls(this,
                                       [this](const QList<IncomingCallEntry>& entries) { onList(entries); });
    hide();
}

void IncomingCallOverlay::onList(const QList<IncomingCallEntry>& entries)
{
    m_entries = entries;
    for (const IncomingCallEntry& entry : entries) {
        // Each id sounds once: the lists [A] and then [A, B] ring for A the first time and only
        // for B the second.
        if (m_announced.contains(entry.call.id))
            continue;
        m_announced.insert(entry.call.id);
        if (m_services.playAlert)
            m_services.playAlert();
    }
    rebuild();
}

void IncomingCallOverlay::rebuild()
{
    QList<IncomingCallEntry> shown = visibleCalls(m_entries, m_services.clock->nowMs());
    // The same cards stay, so a press on one is never lost to a rebuild.
    if (shown == m_shown && m_column->count() == m_shown.size())
        return;
    m_shown = std::move(shown);
    clearLayout(m_column);
    for (const IncomingCallEntry& entry : m_shown) {
        auto* card = new IncomingCallCard(entry, this);
        // Copied because `entry` refers into m_shown, which the next rebuild replaces; the
        // takeaway handler below captures a copy of the entire entry for the same reason.
        const QString callId = entry.call.id;
        connect(card, &IncomingCallCard::closeClicked, this,
                [this, callId] { detachTask(m_services.calls->dismissIncomingCall(callId)); });
        connect(card, &IncomingCallCard::newTakeawayClicked, this,
                [this, entry] { detachTask(startTakeaway(entry)); });
        m_column->addWidget(card);
    }
    setVisible(!m_shown.isEmpty());
    place();
}

void IncomingCallOverlay::place()
{
    if (!m_host || m_shown.isEmpty())
        return;
    const int hostWidth = m_host->width();
    // The right edge stays one margin from the host's: at full card width in a host 1280 wide, the
    // left edge is at 900 minus the margin.
    const int width = hostWidth < narrowBelow ? hostWidth - 2 * margin
                                              : std::min(IncomingCallCard::width, hostWidth - 2 * margin);
    int height = 0;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* card = m_column->itemAt(i)->widget();
        if (!card)
            continue;
        // heightForWidth() is -1 when the height does not depend on the width, and then the size
        // hint counts. Two cards of 120 and 100 with the spacing of 8 make 228.
        const int fitted = card->heightForWidth(width);
        height += (fitted > 0 ? fitted : card->sizeHint().height()) + (i > 0 ? m_column->spacing() : 0);
    }
    height = std::min(height, m_host->height() - 2 * margin);
    // The height would turn negative in a host lower than its two margins, hence the lower bound
    // of 0.
    setGeometry(hostWidth - margin - width, margin, width, std::max(height, 0));
    raise();
}

bool IncomingCallOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A child added later would lie above the overlay, so place() raises it again. The filter runs
    // before the host handles the event, and a new child may not be fully constructed yet, so the
    // work waits for the event loop.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        QTimer::singleShot(0, this, &IncomingCallOverlay::place);
    return QWidget::eventFilter(watched, event);
}

// Takes the entry by value because the coroutine outlives the click and the card. The overlay can
// be destroyed during either wait, so `self` is tested after each one before a member is used.
QCoro::Task<void> IncomingCallOverlay::startTakeaway(IncomingCallEntry entry)
{
    QPointer<IncomingCallOverlay> self = this;
    const AppLocalizations l10n = AppLocalizations::of(this);
    QWidget* host = m_host;
    // Checked before the dialog, so nobody fills in details for a ticket that would then be
    // refused.
    if (!m_services.signedInUser()) {
        SnackBar::show(host,
                       l10n.pick(QStringLiteral("Adisyon açmak için giriş yapın"),
                                 QStringLiteral("Sign in to open a ticket")),
                       std::nullopt, QStringLiteral("incoming-call-refused"));
        co_return;
    }
    DeliveryDetails initial;
    initial.phone = entry.call.phone;
    if (entry.match) {
        initial.name = entry.match->name.value_or(QString());
        initial.address = entry.match->address.value_or(QString());
    }
    QCoro::Task<std::optional<DeliveryDetails>> asking = m_services.askDetails(host, initial);
    const std::optional<DeliveryDetails> details = co_await std::move(asking);
    if (!self || !details)
        co_return;
    // Asked again, since the session may have changed while the dialog was open.
    const std::optional<QString> userId = m_services.signedInUser();
    CallerIdService* calls = m_services.calls;
    QCoro::Task<Result<QString>> starting =
        calls->startTakeawayFromCall(entry.call.id, details->phone, details->name, details->address, userId);
    const Result<QString> started = co_await std::move(starting);
    if (!self)
        co_return;
    if (!started) {
        SnackBar::show(m_host, started.error().text(l10n.language()), std::nullopt,
                       QStringLiteral("incoming-call-refused"));
        co_return;
    }
    if (AppRouter* router = AppRouter::of(m_host))
        router->go(salesTicketPath(started.value()));
}

void installIncomingCallOverlay(ProviderContainer& container, QWidget* shell)
{
    if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::waiter)
        return;
    // Not a leak: the shell is the parent and deletes the overlay with itself.
    new IncomingCallOverlay(IncomingCallServices::from(container), shell);
}
