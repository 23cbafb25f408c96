/*
 * Builds the hub page of a paired device and runs the pairing dialog opened from it. The
 * constructor lays out the page once, with the connection path selector inside m_rows; showState
 * then redraws the other rows whenever the sync feed reports a change. Pairing again goes from the
 * button through the member pairAgain to the free function, which shows the form; a successful
 * pairing ends in reloadAfterPairing, which closes the dialog and reloads the application.
 * QPointers guard the widgets across those waits.
 */
#include "sync/ui/HubConnectionPanel.h"

#include "core/config/Preferences.h"
#include "core/time/LastSeenText.h"
#include "shell/AppLocalizations.h"
#include "shell/AppReload.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/Widgets.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/device/SyncStatusTexts.h"
#include "sync/ui/ConnectionPathSelector.h"
#include "sync/ui/HubPairingForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row: an icon, a title and a muted subtitle.
QWidget* infoRow(const QString& key,
                 AppIcon icon,
                 const QColor& colour,
                 const QString& title,
                 const std::optional<QString>& subtitle,
                 QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto* mark = new QLabel(row);
    mark->setPixmap(iconPixmap(icon, colour, 22, parent->devicePixelRatioF()));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = makeLabel(title, TextStyle::titleSmall, row);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (subtitle) {
        auto* subtitleLabel = makeLabel(*subtitle, TextStyle::bodySmall, row);
        subtitleLabel->setObjectName(QStringLiteral("rowSubtitle"));
        subtitleLabel->setWordWrap(true);
        setMuted(subtitleLabel);
        texts->addWidget(subtitleLabel);
    }
    layout->addLayout(texts, 1);
    return row;
}

// The stored pairing as "name · host:port", or "—" without one.
QString connectedHubTitle(const Preferences& prefs)
{
    const std::optional<QString> host = prefs.stringValue(QStringLiteral("hub.host"));
    // An empty host counts as no pairing, the same as a missing one.
    if (!host || host->isEmpty())
        return QStringLiteral("—");
    // The port falls back to 8787: with name Bar, host till and no stored port the title reads
    // "Bar · till:8787".
    const qint64 port = prefs.intValue(QStringLiteral("hub.port")).value_or(8787);
    return prefs.stringValue(QStringLiteral("hub.name")).value_or(QString()) + QStringLiteral(" · ") + *host +
           QLatin1Char(':') + QString::number(port);
}

// After a pairing from the dialog: it closes, then the application reloads with the new data.
QCoro::Task<void> reloadAfterPairing(QPointer<QWidget> dialogBody,
                                     QPointer<QWidget> opener,
                                     std::function<QCoro::Task<bool>()> reload)
{
    // The form sits somewhere inside the dialog, so the nearest AppDialog among its ancestors is
    // the one to close. A null pointer means that the form has already gone, and nothing is left
    // to dismiss.
    if (dialogBody) {
        for (QWidget* up = dialogBody; up; up = up->parentWidget()) {
            if (auto* dialog = qobject_cast<AppDialog*>(up)) {
                dialog->dismiss();
                break;
            }
        }
    }
    // Tested after the dismissal; if the widget that opened the dialog has gone, no reload starts.
    // reload is a by-value parameter, so it lives in the coroutine until the wait ends.
    if (opener) {
        auto reloading = reload();
        co_await std::move(reloading);
    }
}

} // namespace

PairAgainServices PairAgainServices::from(ProviderContainer& container)
{
    return {PairingServices::from(container), container.read(appReloadProvider).reloadApp};
}

HubConnectionServices HubConnectionServices::from(ProviderContainer& container)
{
    return {container.read(sharedPreferencesProvider), ConnectionPathServices::from(container),
            PairAgainServices::from(container)};
}

// The services are taken by value, so they stay with the coroutine while the dialog is open even
// if the caller's copy goes. context is used before the wait and not after it; later steps go
// through opener.
QCoro::Task<void> pairAgain(QWidget* context, PairAgainServices services, DeviceMode mode)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    QPointer<QWidget> opener(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Yeniden Eşleştir"), QStringLiteral("Pair Again"));
    options.subtitle =
        l10n.pick(QStringLiteral("Bu cihazdaki veriler silinip Hub'dan yeniden yüklenecek. Hub'a "
                                 "gönderilmemiş değişiklikler kaybolur."),
                  QStringLiteral("Data on this device will be erased and reloaded from the hub. "
                                 "Changes not yet sent to the hub will be lost."));
    options.hideFooter = true;
    options.objectName = QStringLiteral("pairAgainDialog");
    std::function<QCoro::Task<bool>()> reload = services.reloadApp;
    // The factory is stored in the options and run by the dialog, so it holds its own copies of
    // what the form needs.
    options.body = [pairing = services.pairing, mode, opener, reload](QWidget* parent) -> QWidget* {
        auto* form = new HubPairingForm(pairing, mode, nullptr, parent);
        QPointer<QWidget> body(form);
        // Set after construction so the callback can find its own dialog.
        form->setOnPaired([body, opener, reload] { return reloadAfterPairing(body, opener, reload); });
        return form;
    };
    co_await showAppDialog(context, std::move(options));
}

HubConnectionPanel::HubConnectionPanel(HubConnectionServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_feed(m_services.path.feed)
{
    setObjectName(QStringLiteral("hubConnectionPanel"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);

    auto* syncNow = makeActionButton(l10n.pick(QStringLiteral("Şimdi Eşitle"), QStringLiteral("Sync Now")),
                                     QStringLiteral("sync-now"), QStringLiteral("text"), this,
                                     appIcon(AppIcon::refresh, theme.primary(), 18));
    // Without a sync engine there is no feed to ask, so the button stays disabled for the life of
    // the page.
    syncNow->setEnabled(m_feed != nullptr);
    connect(syncNow, &QPushButton::clicked, this, [this] {
        if (m_feed)
            m_feed->syncNow();
    });
    auto* again =
        makeActionButton(l10n.pick(QStringLiteral("Yeniden Eşleştir"), QStringLiteral("Pair Again")),
                         QStringLiteral("pair-again"), QStringLiteral("text"), this,
                         appIcon(AppIcon::lan, theme.primary(), 18));
    connect(again, &QPushButton::clicked, this, [this] {
        // The task is started by the call and runs on after the local handle is destroyed; the
        // handle exists to take the result.
        QCoro::Task<void> opening = pairAgain();
        Q_UNUSED(opening);
    });

    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(20, 8, 20, 16);
    m_rowsLayout->setSpacing(4);
    auto* card = new DataPanel(l10n.pick(QStringLiteral("Bağlı Hub"), QStringLiteral("Connected hub")),
                               {syncNow, again}, m_rows, nullptr, false, this);
    auto* page =
        new PageLayout({l10n.pick(QStringLiteral("Hub ve Cihazlar"), QStringLiteral("Hub & Devices")),
                        l10n.pick(QStringLiteral("Eşleştirme, bağlı cihazlar, senkron"),
                                  QStringLiteral("Pairing, connected devices, sync")),
                        {},
                        {card},
                        240,
                        true},
                       this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The selector follows the mode and the status by itself, so it is made once.
    auto* selector = new ConnectionPathSelector(m_services.path, m_rows);
    // Added before showState first runs: that method empties the layout down to one item and then
    // inserts its rows from index 0, in front of the selector.
    m_rowsLayout->addWidget(selector);
    if (m_feed)
        connect(m_feed.get(), &SyncStatusFeed::statusChanged, this, &HubConnectionPanel::showState);
    showState();
}

void HubConnectionPanel::showState()
{
    // Everything above the selector is drawn again; the selector stays last.
    while (m_rowsLayout->count() > 1) {
        // takeAt passes ownership of the item to this loop, and taking from the front keeps it
        // moving until one item is left.
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The selector is put back at the end instead of being deleted. With [A, selector, B],
            // A goes, the selector moves behind B, B goes and the selector remains; continue skips
            // the delete, as the layout owns the item again.
            if (qobject_cast<ConnectionPathSelector*>(widget)) {
                m_rowsLayout->insertItem(m_rowsLayout->count(), item);
                continue;
            }
            // deleteLater leaves the old row a child of m_rows until the event loop runs, so it is
            // hidden at once to keep it from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the layout item does not delete its widget, which deleteLater takes care of.
        delete item;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const AppColors& colors = AppColors::of(this);
    const std::optional<SyncStatus> status = m_feed ? m_feed->status() : std::nullopt;
    const bool connected = status && status->connected;
    int at = 0;
    // at counts up with each insertion, so the rows land at 0, 1, 2 and so on in the order of the
    // calls.
    auto add = [&](QWidget* widget) { m_rowsLayout->insertWidget(at++, widget); };

    // The title comes from the stored pairing, so the hub's name is shown while the link is down
    // too; icon, colour and subtitle follow the live status.
    add(infoRow(QStringLiteral("hub-connection"), connected ? AppIcon::wifi : AppIcon::wifiOff,
                connected ? colors.success : theme.error(), connectedHubTitle(m_services.prefs),
                connected ? connectionRouteText(l10n.language(), status)
                          : l10n.pick(QStringLiteral("Hub bağlantısı yok — siparişler sıraya alındı"),
                                      QStringLiteral("No hub connection — orders are queued")),
                m_rows));
    add(makeDivider(m_rows));
    add(infoRow(QStringLiteral("pending-changes"), AppIcon::hourglass, colors.muted,
                pendingChangesText(l10n.language(), status ? status->pendingCount : 0),
                l10n.pick(QStringLiteral("Son eşitleme "), QStringLiteral("Last sync ")) +
                    formatLastSeen(status ? status->lastSyncAt : std::nullopt, l10n.language()),
                m_rows));
    add(makeDivider(m_rows));
    if (const std::optional<qint64> drift = clockDriftSeconds(status)) {
        add(infoRow(
            QStringLiteral("clock-drift"), AppIcon::warning, theme.error(),
            l10n.pick(QStringLiteral("Bu cihazın saati Hub'dan %1 sn farklı; saat ayarını kontrol edin."),
                      QStringLiteral("This device's clock differs from the hub by %1 s; check the time "
                                     "settings."))
                .arg(*drift),
            std::nullopt, m_rows));
        m_rowsLayout->addWidget(makeDivider(m_rows));
    }
}

QCoro::Task<void> HubConnectionPanel::pairAgain()
{
    // The leading :: picks the free function, which this member would otherwise hide. The device
    // mode is read at the click, and the services are copied into the call.
    return ::pairAgain(this, m_services.pairAgain, m_services.path.device.deviceMode());
}
