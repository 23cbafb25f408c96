/*
 * Shows the main register's side of pairing: a card with the hub's state, addresses, pairing code
 * and QR code, and a list of paired devices. It is fed by the HubRuntime signals, the signals of
 * the current server and a watched database query. followServer ties the panel to that server and
 * must run before showHub, which reads m_server and m_connected; showDevices joins m_devices from
 * the query with m_connected. Both drawing methods clear their layout and build it again. unpair
 * is a coroutine that checks after each wait whether the panel still exists.
 */
#include "sync/ui/HubDevicesPanel.h"

#include "core/config/Preferences.h"
#include "core/time/LastSeenText.h"
#include "data/AppDatabase.h"
#include "shell/AppLocalizations.h"
#include "shell/RootProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/hub/HubRuntime.h"
#include "sync/ui/QrCodeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int qrSide = 148;

// The vendor's site, whose download page the pairing QR code opens when no cloud address is set.
const QString vendorSite = QStringLiteral("https://brevano.app");

QLabel* iconLabel(AppIcon icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, colour, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QString connectedCountText(int count, const AppLocalizations& l10n)
{
    if (count == 0)
        return l10n.pick(QStringLiteral("Bağlı cihaz yok"), QStringLiteral("No devices connected"));
    if (count == 1)
        return l10n.pick(QStringLiteral("1 cihaz bağlı"), QStringLiteral("1 device connected"));
    return QString::number(count) +
           l10n.pick(QStringLiteral(" cihaz bağlı"), QStringLiteral(" devices connected"));
}

// A round icon for the kind of device.
QWidget* deviceMark(const QString& mode, QWidget* parent)
{
    const AppTheme theme = AppTheme::of(parent);
    // A mode other than CALLER or WAITER falls through to the register icon, the same order of
    // cases as the subtitle in showDevices.
    const AppIcon icon = mode == QLatin1String("CALLER")   ? AppIcon::phone
                         : mode == QLatin1String("WAITER") ? AppIcon::waiter
                                                           : AppIcon::pointOfSale;
    auto* circle = new QLabel(parent);
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(iconPixmap(icon, theme.primary(), 22, parent->devicePixelRatioF()));
    // A radius of 20 is half of the fixed 40, which turns the square label into a circle.
    circle->setStyleSheet(
        QStringLiteral("background:%1;border-radius:20px;").arg(theme.primaryContainer().name()));
    return circle;
}

} // namespace

HubStatusChip::HubStatusChip(bool connected, QWidget* parent)
    : QFrame(parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QColor colour = connected ? QColor(QStringLiteral("#16A34A")) : AppTheme::of(parent).outline();
    // The tint is a copy, so the background gets 12 % of the colour while the text below keeps it
    // at full strength.
    QColor tint = colour;
    tint.setAlphaF(0.12);
    // Naming the class in the rule keeps the background off the label inside the chip.
    setStyleSheet(QStringLiteral("HubStatusChip{background:rgba(%1,%2,%3,%4);border-radius:12px;}")
                      .arg(tint.red())
                      .arg(tint.green())
                      .arg(tint.blue())
                      .arg(tint.alphaF()));
    auto* text =
        makeLabel(connected ? l10n.pick(QStringLiteral("Bağlı"), QStringLiteral("Connected"))
                            : l10n.pick(QStringLiteral("Bağlı değil"), QStringLiteral("Not connected")),
                  TextStyle::bodySmall, this, 600);
    text->setObjectName(QStringLiteral("hubStatusChipText"));
    setTextColor(text, colour);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(text);
}

HubDevicesServices HubDevicesServices::from(ProviderContainer& container)
{
    return {container.read(hubRuntimeProvider), container.read(sharedPreferencesProvider),
            container.read(tokenStoreProvider), container.read(appDatabaseProvider)};
}

HubDevicesPanel::HubDevicesPanel(HubDevicesServices services, QWidget* parent)
    : QWidget(parent)
    , m_runtime(services.runtime)
{
    setObjectName(QStringLiteral("hubDevicesPanel"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    // Read once, when the panel is built: a cloud address set later does not reach the QR code of
    // a panel already open.
    m_site = CloudSettings(services.prefs, services.tokens).baseUrl().value_or(vendorSite);

    auto* hubCard = new QFrame(this);
    hubCard->setProperty("card", true);
    m_hubCard = hubCard;
    m_hubLayout = new QVBoxLayout(hubCard);
    m_hubLayout->setContentsMargins(20, 20, 20, 20);

    m_devicesBody = new QWidget(this);
    m_devicesLayout = new QVBoxLayout(m_devicesBody);
    m_devicesLayout->setContentsMargins(0, 0, 0, 0);
    m_devicesLayout->setSpacing(0);
    auto* devicesPanel =
        new DataPanel(l10n.pick(QStringLiteral("Eşleşmiş cihazlar"), QStringLiteral("Paired devices")), {},
                      m_devicesBody, nullptr, true, this);

    auto* page =
        new PageLayout({l10n.pick(QStringLiteral("Hub ve Cihazlar"), QStringLiteral("Hub & Devices")),
                        l10n.pick(QStringLiteral("Eşleştirme, bağlı cihazlar, senkron"),
                                  QStringLiteral("Pairing, connected devices, sync")),
                        {},
                        {hubCard, devicesPanel},
                        240,
                        true},
                       this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // followServer comes first, so that showHub asks the new server for its code and counts its
    // devices, not those of the one before.
    connect(&m_runtime, &HubRuntime::serverChanged, this, [this] {
        followServer();
        showHub();
    });
    connect(&m_runtime, &HubRuntime::stateChanged, this, &HubDevicesPanel::showHub);
    // The query below holds the database by reference, so the database must outlive the watch.
    AppDatabase& db = services.database;
    db.watch(
        {db.pairedDevices()},
        [&db](Connection& connection) {
            // Rows with a revoked_at are left out, and rowid order keeps the list steady from one
            // redraw to the next.
            return connection.select(db.pairedDevices(), u"WHERE revoked_at IS NULL ORDER BY rowid");
        },
        this,
        [this](const QList<PairedDevice>& devices) {
            m_devices = devices;
            showDevices();
        });
    // followServer fills m_server and m_connected, which the drawing calls read; the first draw
    // does not wait for a signal.
    followServer();
    showHub();
    showDevices();
}

// Takes the text from the QR view on show, so it matches what can be scanned; with no view on
// show, as when the hub has no address, the text is empty.
QString HubDevicesPanel::qrText() const
{
    // A redraw leaves the old code behind, hidden, until the event loop deletes it.
    for (const QrCodeView* qr : findChildren<QrCodeView*>(QStringLiteral("pairing-qr"))) {
        if (!qr->isHidden())
            return qr->text();
    }
    return {};
}

void HubDevicesPanel::followServer()
{
    // Drops this panel's connections to the old server; otherwise that server could still
    // overwrite m_connected after the change.
    if (m_server)
        disconnect(m_server, nullptr, this, nullptr);
    m_server = m_runtime.server();
    // Cleared before the null test, so ids from the old server do not stay when there is no new
    // one.
    m_connected.clear();
    if (!m_server)
        return;
    // The signal reports later changes, so the devices connected already are asked for here.
    m_connected = m_server->connectedDeviceIds();
    // The ids show up twice, as a count in the hub card and as chips in the list, so both are
    // redrawn.
    connect(m_server, &HubServer::connectedDevicesChanged, this, [this](const QSet<QString>& ids) {
        m_connected = ids;
        showHub();
        showDevices();
    });
    connect(m_server, &HubServer::pairingCodeChanged, this, [this] { showHub(); });
}

void HubDevicesPanel::showHub()
{
    clearLayout(m_hubLayout);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const HubRuntimeState& state = m_runtime.state();
    // The default port stands in while the state has none; the QR link and the address list both
    // use this value.
    const int port = state.port.value_or(HubServer::defaultPort);
    // Asking for the code makes one, or a new one once the last has run out.
    QString code = QStringLiteral("—");
    if (m_server) {
        // Should the server announce a code made here, pairingCodeChanged would run showHub inside
        // this redraw. The blocker silences the server's other signals too, so its scope is this
        // one call.
        const QSignalBlocker quiet(m_server.data());
        code = m_server->currentPairingCode();
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    // Without an address a phone has nothing to connect to, so no QR code is drawn. With several,
    // the code carries the first one while the text below lists them all.
    if (!state.addresses.isEmpty()) {
        auto* qr =
            new QrCodeView(hubDownloadLink(m_site, code, state.addresses.first(), port), qrSide, m_hubCard);
        qr->setObjectName(QStringLiteral("pairing-qr"));
        row->addWidget(qr, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(8);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(iconLabel(state.running ? AppIcon::wifi : AppIcon::wifiOff,
                                   state.running ? AppColors::of(this).success : theme.error(), 20,
                                   m_hubCard));
    const QString running =
        state.running ? l10n.pick(QStringLiteral("Hub çalışıyor"), QStringLiteral("Hub is running"))
                      : l10n.pick(QStringLiteral("Hub sunucusu kapalı"), QStringLiteral("Hub server is off"));
    // The count comes from the server's connected ids, not from the paired list; a running hub
    // with two of them reads "Hub is running · 2 devices connected".
    auto* status =
        makeLabel(running + QStringLiteral(" · ") + connectedCountText(int(m_connected.size()), l10n),
                  TextStyle::titleSmall, m_hubCard);
    status->setObjectName(QStringLiteral("hub-status"));
    status->setWordWrap(true);
    statusRow->addWidget(status, 1);
    column->addLayout(statusRow);

    if (state.error) {
        auto* error = makeLabel(*state.error, TextStyle::bodySmall, m_hubCard);
        error->setObjectName(QStringLiteral("hub-error"));
        error->setWordWrap(true);
        setTextColor(error, theme.error());
        column->addWidget(error);
    }

    // Each address gets the same port: addresses a and b with port 9000 read "a:9000, b:9000".
    QStringList reachable;
    for (const QString& address : state.addresses)
        reachable.append(address + QLatin1Char(':') + QString::number(port));
    auto* addresses =
        makeLabel(l10n.pick(QStringLiteral("Bu kasanın adresi"), QStringLiteral("This register's address")) +
                      QStringLiteral(": ") +
                      (reachable.isEmpty() ? QStringLiteral("—") : reachable.join(QStringLiteral(", "))),
                  TextStyle::bodyMedium, m_hubCard);
    addresses->setObjectName(QStringLiteral("hub-addresses"));
    addresses->setWordWrap(true);
    addresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(addresses);

    column->addSpacing(8);
    auto* codeTitle = makeLabel(l10n.pick(QStringLiteral("Eşleştirme kodu"), QStringLiteral("Pairing code")),
                                TextStyle::labelLarge, m_hubCard);
    setMuted(codeTitle);
    column->addWidget(codeTitle);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(16);
    auto* codeLabel = makeLabel(code, TextStyle::headlineLarge, m_hubCard, 800);
    // font() hands out a read-only reference, so the spacing is set on a copy that is then put
    // back.
    QFont codeFont = codeLabel->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    codeLabel->setFont(codeFont);
    codeLabel->setObjectName(QStringLiteral("pairing-code"));
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(codeLabel, theme.primary());
    codeRow->addWidget(codeLabel);
    auto* newCode = makeActionButton(l10n.pick(QStringLiteral("Yeni Kod"), QStringLiteral("New Code")),
                                     QStringLiteral("pairing-new-code"), QStringLiteral("outlined"),
                                     m_hubCard, appIcon(AppIcon::refresh, theme.primary(), 18));
    // The button's state is as of this redraw; the server may go before the next one, so the click
    // tests m_server again.
    newCode->setEnabled(m_server != nullptr);
    connect(newCode, &QPushButton::clicked, this, [this] {
        if (m_server)
            m_server->newPairingCode(); // its signal redraws the panel
    });
    codeRow->addWidget(newCode);
    codeRow->addStretch();
    column->addLayout(codeRow);

    // The ten minutes are part of the text and not read from the server, so a change to how long a
    // code lasts has to be made here too.
    auto* help = makeLabel(
        l10n.pick(QStringLiteral("Garson telefonu veya ek kasa kurulumunda bu kodu girin. Kod 10 dakika "
                                 "geçerlidir ve bir kez kullanılabilir."),
                  QStringLiteral("Enter this code when setting up a waiter phone or extra register. It is "
                                 "valid for 10 minutes and can be used once.")),
        TextStyle::bodySmall, m_hubCard);
    help->setWordWrap(true);
    setMuted(help);
    column->addWidget(help);
    column->addStretch();
    row->addLayout(column, 1);
    m_hubLayout->addLayout(row);
}

void HubDevicesPanel::showDevices()
{
    clearLayout(m_devicesLayout);
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_devices.isEmpty()) {
        m_devicesLayout->addWidget(new EmptyState(
            AppIcon::lan,
            l10n.pick(QStringLiteral("Henüz eşleşmiş cihaz yok"), QStringLiteral("No paired devices yet")),
            std::nullopt, nullptr, m_devicesBody));
        return;
    }
    const AppTheme theme = AppTheme::of(this);
    for (const PairedDevice& device : m_devices) {
        auto* row = new QWidget(m_devicesBody);
        row->setObjectName(QStringLiteral("paired-") + device.deviceId);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 12, 8, 12);
        layout->setSpacing(12);
        layout->addWidget(deviceMark(device.mode, row));

        // A caller phone is titled by its name alone; others add the prefix, so name Bar with
        // prefix B2 gives "Bar · B2".
        const bool caller = device.mode == QLatin1String("CALLER");
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title =
            makeLabel(caller ? device.name : device.name + QStringLiteral(" · ") + device.devicePrefix,
                      TextStyle::titleSmall, row);
        title->setObjectName(QStringLiteral("pairedDeviceTitle"));
        texts->addWidget(title);
        QStringList parts;
        parts.append(
            caller ? l10n.pick(QStringLiteral("Arayan numara telefonu"), QStringLiteral("Caller ID phone"))
            : device.mode == QLatin1String("WAITER")
                ? l10n.pick(QStringLiteral("Garson Cihazı"), QStringLiteral("Waiter Device"))
                : l10n.pick(QStringLiteral("Ek Kasa"), QStringLiteral("Extra Register")));
        // A missing or empty address is skipped, so that join does not leave two separators next
        // to each other.
        if (device.lastAddress && !device.lastAddress->isEmpty())
            parts.append(*device.lastAddress);
        parts.append(l10n.pick(QStringLiteral("Son görülme "), QStringLiteral("Last seen ")) +
                     formatLastSeen(device.lastSeenAt, l10n.language()));
        auto* subtitle = makeLabel(parts.join(QStringLiteral(" · ")), TextStyle::bodySmall, row);
        subtitle->setObjectName(QStringLiteral("pairedDeviceSubtitle"));
        subtitle->setWordWrap(true);
        setMuted(subtitle);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);

        // The chip follows the live connection set, while the last-seen text comes from the stored
        // row, so the two can differ.
        auto* chip = new HubStatusChip(m_connected.contains(device.deviceId), row);
        chip->setObjectName(QStringLiteral("device-status-") + device.deviceId);
        layout->addWidget(chip);
        auto* unpairButton = new QToolButton(row);
        unpairButton->setObjectName(QStringLiteral("unpair-") + device.deviceId);
        unpairButton->setIcon(appIcon(AppIcon::linkOff, theme.error(), 20));
        unpairButton->setToolTip(l10n.pick(QStringLiteral("Eşleşmeyi kaldır"), QStringLiteral("Unpair")));
        unpairButton->setAutoRaise(true);
        // device is copied into the handler: the loop variable refers into m_devices, which the
        // next query result replaces.
        connect(unpairButton, &QToolButton::clicked, this, [this, device] {
            // Runs on by itself; the panel may go while it asks.
            QCoro::Task<void> running = unpair(device);
            Q_UNUSED(running);
        });
        layout->addWidget(unpairButton);
        m_devicesLayout->addWidget(row);
        m_devicesLayout->addWidget(makeDivider(m_devicesBody));
    }
    m_devicesLayout->addStretch();
}

// Takes the device by value, since the row and its handler may be gone by the time the user
// answers.
QCoro::Task<void> HubDevicesPanel::unpair(PairedDevice device)
{
    QPointer<HubDevicesPanel> self(this);
    const bool confirmed = co_await confirmDelete(this, device.name);
    // self is null when the panel was destroyed during the question, and no member may be touched
    // then.
    if (!self || !confirmed)
        co_return;
    // m_server is read after the answer, as the hub may have stopped or restarted meanwhile; the
    // local pointer is the one used for the wait.
    if (QPointer<HubServer> server = m_server) {
        // The server forgets the device even when the cloud relay cannot be told.
        co_await server->unpairDevice(device.deviceId);
    }
    // The second wait can outlive the panel too, hence another test before this is used.
    if (self)
        SnackBar::show(this, AppLocalizations::of(this).pick(QStringLiteral("Eşleşme kaldırıldı"),
                                                             QStringLiteral("Device unpaired")));
}
