/*
 * Draws and drives the store switches from a single cached store status. A fetch at construction,
 * and again when the cloud services change, fills that cache; a click starts a coroutine that may
 * ask the user first and then sends its change through apply, whose answer replaces the cache.
 * Texts, icons and enabled state are derived in redraw, so code that alters the status, the
 * compact flag or the applying flag has to call it afterwards. The coroutines can outlive the
 * widget, so they hold a QPointer and test it before touching members after a wait.
 */
#include "channels/ui/OnlineStoreToolbar.h"

#include "backoffice/Permission.h"
#include "backoffice/StaffSessionNotifier.h"
#include "channels/OnlineOrderApi.h"
#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/ConfirmAction.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "sync/cloud/CloudClient.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor storeAmber(0xF5, 0x9E, 0x0B);
const QColor storeGreen(0x16, 0xA3, 0x4A);

// Platforms that did not take the change: "ok" false, or no "ok" and an error.
QStringList failedConnections(const StoreStatus& status)
{
    QStringList lines;
    for (const StoreConnection& connection : status.connections) {
        const std::optional<bool> ok = connection.ok();
        // An explicit "ok" decides alone, so a connection with ok true and an error text is not
        // listed. With "ok" missing, the error "timeout" gives "<platform>: timeout"; with ok
        // false and no error the line ends in a dash.
        if (ok ? !*ok : connection.error().has_value())
            lines.append(connection.platformName() + QStringLiteral(": ") +
                         connection.error().value_or(QStringLiteral("-")));
    }
    return lines;
}

QString minutesText(int minutes, const AppLocalizations& l10n)
{
    return l10n.pick(QString::number(minutes) + QStringLiteral(" dk"),
                     QString::number(minutes) + QStringLiteral(" min"));
}

} // namespace

OnlineStoreToolbar::OnlineStoreToolbar(OnlineOrdersServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Empty until showServiceState below fills in text, tooltip and colour. The three child
    // widgets must exist before that call and before fetch, since both use the pointers unchecked.
    m_state = makeLabel(QString(), TextStyle::bodySmall, this);
    m_state->setObjectName(QStringLiteral("online-service-state"));
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("online-store-toggle"));
    m_toggle->setProperty("variant", QStringLiteral("text"));
    m_busy = new QPushButton(this);
    m_busy->setObjectName(QStringLiteral("online-store-busy"));
    m_busy->setProperty("variant", QStringLiteral("text"));
    layout->addWidget(m_state);
    layout->addWidget(m_toggle);
    layout->addWidget(m_busy);
    // A signal handler cannot await, so the coroutine is handed to detachTask and reports its
    // result itself.
    connect(m_toggle, &QPushButton::clicked, this, [this] { detachTask(toggleOnlineOrders()); });
    connect(m_busy, &QPushButton::clicked, this, [this] { detachTask(busyModeDialog()); });

    // Whether this device runs the service can change while the page is open. Visibility and the
    // store status both depend on it, so both are taken afresh.
    connect(&m_services.cloudServices, &CloudServicesBootstrap::servicesChanged, this, [this] {
        showServiceState();
        detachTask(fetch());
    });
    showServiceState();
    detachTask(fetch());
}

void OnlineStoreToolbar::setCompact(bool compact)
{
    // Nothing is fetched; redraw moves the texts between the buttons and their tooltips.
    m_compact = compact;
    redraw();
}

void OnlineStoreToolbar::showServiceState()
{
    OnlineOrderService* service = m_services.onlineOrders();
    // Hides the whole toolbar, switches included, when this device does not run the service.
    setVisible(service != nullptr);
    if (!service)
        return;
    // This method runs again for each state change, so the same connection is requested
    // repeatedly. Qt::UniqueConnection keeps it single; without it the calls would multiply. Qt
    // honours that flag for member function pointers but not for lambdas.
    connect(service, &OnlineOrderService::stateChanged, this, &OnlineStoreToolbar::showServiceState,
            Qt::UniqueConnection);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const OnlineOrderServiceState& state = service->state();
    const AppTheme theme = AppTheme::of(this);
    // An error outranks the connected flag, so a connected service with a last error still reads
    // as unreachable. The raw error text goes into the tooltip.
    if (state.lastError) {
        m_state->setText(
            l10n.pick(QStringLiteral("Buluta ulaşılamadı"), QStringLiteral("Cloud unreachable")));
        m_state->setToolTip(*state.lastError);
        m_state->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error().name()));
    } else {
        m_state->setText(state.connected
                             ? l10n.pick(QStringLiteral("Bulut bağlı"), QStringLiteral("Cloud connected"))
                             : l10n.pick(QStringLiteral("Bağlanıyor…"), QStringLiteral("Connecting…")));
        // Clears the tooltip left by an earlier error.
        m_state->setToolTip(QString());
        m_state->setStyleSheet(QStringLiteral("color: %1;").arg(theme.outline().name()));
    }
}

void OnlineStoreToolbar::redraw()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    // Without a status the store is drawn as open and not busy. These are placeholders: both
    // switches are disabled below in that case.
    const bool open = m_status ? m_status->open : true;
    const bool busy = m_status && m_status->busy();
    const std::optional<StaffSession>& session = m_services.session.session();
    // Both switches share these conditions: a known status, no change under way, at least one
    // connected platform, and a signed-in member with the permission to manage online orders. The
    // session is read anew at each redraw.
    const bool enabled = m_status && !m_applying && !m_status->connections.isEmpty() &&
                         sessionHasPermission(session, Permission::onlineOrdersManage);
    m_toggle->setEnabled(enabled);
    m_busy->setEnabled(enabled);
    const QString toggleText =
        open ? l10n.pick(QStringLiteral("Online siparişi kapat"), QStringLiteral("Close online orders"))
             : l10n.pick(QStringLiteral("Online siparişi aç"), QStringLiteral("Open online orders"));
    m_toggle->setText(m_compact ? QString() : toggleText);
    m_toggle->setToolTip(m_compact ? toggleText : QString());
    // Disabled wins over the store state, so a greyed icon says nothing about open or closed.
    // Otherwise green means open and the error colour means closed.
    m_toggle->setIcon(appIcon(AppIcon::wifi,
                              !enabled ? theme.outline()
                              : open   ? storeGreen
                                       : theme.error(),
                              20));
    QString busyText = l10n.pick(QStringLiteral("Yoğunuz"), QStringLiteral("We're busy"));
    // With 15 extra minutes until 18:30 the English text is "Busy: +15 min · until 18:30"; without
    // an end time it stops after the minutes.
    if (busy) {
        busyText = l10n.pick(QStringLiteral("Yoğun: +"), QStringLiteral("Busy: +")) +
                   minutesText(m_status->busyMinutes, l10n);
        if (m_status->busyUntil)
            busyText += QStringLiteral(" · ") +
                        l10n.pick(QStringLiteral("bitiş "), QStringLiteral("until ")) +
                        l10n.locale().toString(m_status->busyUntil->time(), QStringLiteral("HH:mm"));
    }
    m_busy->setText(m_compact ? QString() : busyText);
    m_busy->setToolTip(m_compact ? busyText : QString());
    m_busy->setIcon(appIcon(AppIcon::hourglass,
                            !enabled ? theme.outline()
                            : busy   ? storeAmber
                                     : theme.onSurface(),
                            20));
}

QCoro::Task<void> OnlineStoreToolbar::fetch()
{
    // The widget may be destroyed during the request, so members are not touched after the wait
    // until this pointer is tested.
    QPointer<OnlineStoreToolbar> self(this);
    m_loading = true;
    redraw();
    std::unique_ptr<CloudClient> cloud;
    // Without the service there is no request. The client may also be null while the cloud is not
    // set up, and then the status stays empty as well.
    if (m_services.onlineOrders())
        cloud = m_services.cloud();
    std::optional<StoreStatus> status;
    if (cloud) {
        try {
            // The client is a local of this coroutine, so it stays alive until the answer has
            // arrived.
            auto fetching = fetchStoreStatus(*cloud);
            status = StoreStatus::fromJson(co_await std::move(fetching));
        } catch (const std::exception&) {
            // Shown as a store that cannot be changed; the state line says why.
        }
    }
    if (!self)
        co_return;
    m_loading = false;
    // A skipped or failed fetch stores an empty status over an earlier one, which disables both
    // switches. A failed change in apply keeps the old status instead.
    m_status = status;
    redraw();
}

QCoro::Task<void> OnlineStoreToolbar::toggleOnlineOrders()
{
    if (!m_status)
        co_return;
    QPointer<OnlineStoreToolbar> self(this);
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Taken before the question is shown, because a fetch may replace the status meanwhile. The
    // value sent and the message then both follow what the user was asked.
    const bool open = m_status->open;
    // Closing stops orders on the platforms, so it needs a confirmation; reopening is sent at
    // once.
    if (open) {
        ConfirmActionOptions confirm;
        confirm.icon = AppIcon::wifiOff;
        confirm.title = l10n.pick(QStringLiteral("Online siparişler kapatılsın mı?"),
                                  QStringLiteral("Close online orders?"));
        confirm.confirmLabel =
            l10n.pick(QStringLiteral("Online siparişi kapat"), QStringLiteral("Close online orders"));
        confirm.confirmKey = QStringLiteral("online-store-confirm-close");
        auto asking = confirmAction(this, std::move(confirm));
        const bool confirmed = co_await std::move(asking);
        // The pointer is tested because the toolbar can go away while the question is open.
        if (!self || !confirmed)
            co_return;
    }
    // The empty last argument leaves busy mode out of this change.
    co_await apply(
        open
            ? l10n.pick(QStringLiteral("Online siparişler kapatıldı"), QStringLiteral("Online orders closed"))
            : l10n.pick(QStringLiteral("Online siparişler açıldı"), QStringLiteral("Online orders opened")),
        !open, std::nullopt);
}

QCoro::Task<void> OnlineStoreToolbar::busyModeDialog()
{
    if (!m_status)
        co_return;
    QPointer<OnlineStoreToolbar> self(this);
    const AppLocalizations l10n = AppLocalizations::of(this);
    // A copy, because the member may be replaced by a fetch while the dialog is open.
    const StoreStatus status = *m_status;
    // Shared between the chips, which write it, and the save action, which reads it. It starts at
    // the current minutes, so saving without a choice sends the present value again.
    auto chosen = std::make_shared<int>(status.busyMinutes);

    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Yoğunuz"), QStringLiteral("We're busy"));
    options.subtitle = l10n.pick(
        QStringLiteral("Siparişler açık kalır; müşteriye daha uzun teslim süresi gösterilir. ") +
            QString::number(status.busyDuration) + QStringLiteral(" dakika sonra kendiliğinden kapanır."),
        QStringLiteral("Orders stay open; customers see a longer delivery time. Turns off "
                       "automatically after ") +
            QString::number(status.busyDuration) + QStringLiteral(" minutes."));
    options.objectName = QStringLiteral("busyDialog");
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    options.body = [status, chosen, l10n](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Ek süre"), QStringLiteral("Extra time")),
                                    TextStyle::titleSmall, body));
        auto* chips = new QWidget(body);
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Zero is put before the offered values as the way to turn busy mode off. With options 15
        // and 30 the chips are "Normal", "+15 min" and "+30 min", named busy-0, busy-15 and
        // busy-30.
        QList<int> values{0};
        values.append(status.busyOptions);
        // Shared so that the first chip's click handler also sees the chips appended after it.
        auto buttons = std::make_shared<QList<ChipButton*>>();
        for (int minutes : values) {
            auto* chip = new ChipButton(minutes == 0 ? QStringLiteral("Normal")
                                                     : QStringLiteral("+") + minutesText(minutes, l10n),
                                        minutes == *chosen, std::nullopt, chips);
            chip->setObjectName(QStringLiteral("busy-%1").arg(minutes));
            buttons->append(chip);
            QObject::connect(chip, &ChipButton::clicked, chip, [chosen, buttons, minutes, chip] {
                *chosen = minutes;
                // Makes the choice exclusive: the clicked chip is selected and the others are
                // cleared, also when it was selected before.
                for (ChipButton* other : *buttons)
                    other->setSelected(other == chip);
            });
            row->addWidget(chip);
        }
        row->addStretch();
        layout->addWidget(chips);
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Platformlar"), QStringLiteral("Platforms")),
                                    TextStyle::titleSmall, body));
        const AppTheme theme = AppTheme::of(parent);
        for (const StoreConnection& connection : status.connections) {
            auto* line = new QWidget(body);
            auto* lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            auto* icon = new QLabel(line);
            icon->setPixmap(iconPixmap(connection.open() ? AppIcon::wifi : AppIcon::wifiOff,
                                       connection.open() ? storeGreen : theme.error(), 20,
                                       line->devicePixelRatioF()));
            lineLayout->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->addWidget(makeLabel(connection.platformName() + QStringLiteral(" · ") + connection.name(),
                                       TextStyle::bodyMedium, line));
            // An error takes precedence over the busy mode explanation, and is the one detail
            // drawn in the error colour below.
            QString detail;
            if (connection.error())
                detail = *connection.error();
            else if (connection.nativeBusyMode())
                detail = l10n.pick(QStringLiteral("Platform müşteriye yoğun olduğunuzu gösterir"),
                                   QStringLiteral("The platform shows customers you are busy"));
            else
                detail =
                    l10n.pick(QStringLiteral("Bu platformda yoğun modu yok; ek süre kabul ederken hazırlık "
                                             "süresine eklenir"),
                              QStringLiteral("No busy mode on this platform; extra time is added to the "
                                             "preparation time on accept"));
            auto* detailLabel = makeLabel(detail, TextStyle::bodySmall, line);
            detailLabel->setWordWrap(true);
            if (connection.error())
                detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error().name()));
            texts->addWidget(detailLabel);
            lineLayout->addLayout(texts, 1);
            layout->addWidget(line);
        }
        layout->addStretch();
        return body;
    };
    // Reports true whatever the request met, since apply shows success or failure itself in a
    // snack bar. If the toolbar is gone, nothing is sent.
    options.primaryAction = [self, chosen, l10n]() -> QCoro::Task<bool> {
        if (!self)
            co_return true;
        const int minutes = *chosen;
        // Zero minutes selects the "turned off" message, and the zero is still sent. With 30 the
        // message is "Busy: +30 min". The empty open value leaves the store's open state out of
        // the change.
        co_await self->apply(minutes < 1 ? l10n.pick(QStringLiteral("Yoğun modu kapatıldı"),
                                                     QStringLiteral("Busy mode turned off"))
                                         : l10n.pick(QStringLiteral("Yoğun: +"), QStringLiteral("Busy: +")) +
                                               minutesText(minutes, l10n),
                             std::nullopt, minutes);
        co_return true;
    };
    co_await showAppDialog(this, std::move(options));
}

// Takes its arguments by value because they are needed after the wait, when a caller's reference
// could dangle. An empty optional means that this part is not being changed.
QCoro::Task<void> OnlineStoreToolbar::apply(QString successText,
                                            std::optional<bool> open,
                                            std::optional<int> busyMinutes)
{
    QPointer<OnlineStoreToolbar> self(this);
    // Held apart from the toolbar, so the outcome can still be shown in the window when the
    // toolbar itself has been destroyed.
    QPointer<QWidget> host(window());
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Disables both switches through redraw, so that no second change can be clicked while this
    // one is under way.
    m_applying = true;
    redraw();
    std::optional<StoreStatus> changed;
    std::unique_ptr<CloudClient> cloud = m_services.cloud();
    if (cloud) {
        try {
            // The minutes come before the open flag here, the reverse of this method's own
            // parameters.
            auto updating = updateStoreStatus(*cloud, busyMinutes, open);
            changed = StoreStatus::fromJson(co_await std::move(updating));
        } catch (const std::exception&) {
        }
    }
    if (host) {
        // Still empty when no client could be made, the request threw or the answer could not be
        // read; these cases share one message.
        if (!changed) {
            SnackBar::show(
                host,
                l10n.pick(QStringLiteral("Buluta ulaşılamadı; internet bağlantısını kontrol edin."),
                          QStringLiteral("Cloud unreachable; check the internet connection.")),
                std::nullopt, QStringLiteral("online-store-failed"));
        } else if (const QStringList failed = failedConnections(*changed); !failed.isEmpty()) {
            SnackBar::show(host,
                           l10n.pick(QStringLiteral("Bazı platformlarda uygulanamadı:"),
                                     QStringLiteral("Could not apply on some platforms:")) +
                               QLatin1Char('\n') + failed.join(QLatin1Char('\n')),
                           std::nullopt, QStringLiteral("online-store-partial"));
        } else {
            SnackBar::show(host, successText, std::nullopt, QStringLiteral("online-store-applied"));
        }
    }
    if (!self)
        co_return;
    m_applying = false;
    // The answer replaces the cache even if some platforms failed, so the switches show what the
    // cloud reported. Without an answer the old status stays and the switches become usable again.
    if (changed)
        m_status = changed;
    redraw();
}
