/*
 * Draws the choice of connection path together with the route and readiness reported by the sync
 * engine. Except on the main register, the constructor subscribes showState to the mode and to the
 * status feed and then runs it once; showState throws the old rows away and builds new ones from
 * the current values. A click on a segment just hands the choice to the mode notifier, and the
 * picture follows from its modeChanged signal.
 */
#include "sync/ui/ConnectionPathSelector.h"

#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/device/SyncStatusTexts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectionPathServices ConnectionPathServices::from(ProviderContainer& container)
{
    // The feed is shared, so a selector keeps it alive; the mode and device settings are
    // references and must outlive whoever holds them.
    return {container.read(connectionModeProvider), container.shared(syncStatusFeedProvider),
            container.read(deviceSettingsProvider)};
}

ConnectionPathSelector::ConnectionPathSelector(ConnectionPathServices services, QWidget* parent)
    : QWidget(parent)
    , m_mode(services.mode)
    , m_feed(std::move(services.feed))
{
    setObjectName(QStringLiteral("connectionPathSelector"));
    // Returning here leaves m_layout null and connects nothing, so showState, which needs the
    // layout, is not reached in this role.
    if (services.device.deviceMode() == DeviceMode::hub)
        return; // the main register reaches nobody
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    connect(&m_mode, &ConnectionModeNotifier::modeChanged, this, &ConnectionPathSelector::showState);
    // Without a sync engine there is no feed; the rows are then drawn from an empty status and
    // follow the mode alone.
    if (m_feed)
        connect(m_feed.get(), &SyncStatusFeed::statusChanged, this, &ConnectionPathSelector::showState);
    showState();
}

void ConnectionPathSelector::showState()
{
    // The outer layout is kept and just emptied; the rows below are appended in the order they
    // appear on screen.
    clearLayout(m_layout);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const AppColors& colors = AppColors::of(this);
    const qreal ratio = devicePixelRatioF();
    const std::optional<SyncStatus> status = m_feed ? m_feed->status() : std::nullopt;
    const ConnectionMode mode = m_mode.mode();

    auto* titleRow = new QHBoxLayout;
    auto* titleIcon = new QLabel(this);
    titleIcon->setPixmap(iconPixmap(AppIcon::lan, theme.primary(), 20, ratio));
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Bağlantı yolu"), QStringLiteral("Connection path")),
                  TextStyle::titleSmall, this),
        1);
    m_layout->addLayout(titleRow);

    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("connection-mode"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A button group is exclusive by default, so a click on the checked segment cannot leave none
    // checked. Its parent is segments, so it lives as long as the row of buttons.
    auto* group = new QButtonGroup(segments);
    const QList<std::pair<ConnectionMode, QString>> choices = {
        {ConnectionMode::auto_, l10n.pick(QStringLiteral("Otomatik"), QStringLiteral("Automatic"))},
        {ConnectionMode::cloudOnly, l10n.pick(QStringLiteral("İnternet"), QStringLiteral("Internet"))},
        {ConnectionMode::lanOnly, l10n.pick(QStringLiteral("Yerel ağ"), QStringLiteral("Local network"))},
    };
    for (const auto& [choice, label] : choices) {
        auto* segment = new QPushButton(label, segments);
        segment->setObjectName(QStringLiteral("connection-mode-") + enumCode(choice));
        segment->setCheckable(true);
        segment->setChecked(choice == mode);
        segment->setProperty("variant",
                             choice == mode ? QStringLiteral("filled") : QStringLiteral("outlined"));
        group->addButton(segment);
        // choice is copied into the handler, since the list it comes from ends with this function.
        connect(segment, &QPushButton::clicked, this, [this, choice] { m_mode.setConnectionMode(choice); });
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch();
    m_layout->addWidget(segments);

    // Without a status both flags are false, and viaCloud may read lastRoute just because hasRoute
    // was tested first.
    const bool hasRoute = status && status->lastRoute.has_value();
    const bool viaCloud = hasRoute && *status->lastRoute == ConnectionRoute::cloud;
    const bool tried = syncWasTried(status);
    // A known route wins over the other cases: lastRoute = cloud gives the cloud icon in the
    // success colour, a try with no route gives wifiOff in the error colour, and before a try
    // wifiOff is muted.
    const QColor routeColour = hasRoute ? colors.success : tried ? theme.error() : colors.muted;
    auto* routeRow = new QWidget(this);
    routeRow->setObjectName(QStringLiteral("connection-route"));
    auto* routeLayout = new QHBoxLayout(routeRow);
    routeLayout->setContentsMargins(0, 0, 0, 0);
    auto* routeIcon = new QLabel(routeRow);
    routeIcon->setPixmap(iconPixmap(viaCloud   ? AppIcon::cloud
                                    : hasRoute ? AppIcon::lan
                                               : AppIcon::wifiOff,
                                    routeColour, 18, ratio));
    routeLayout->addWidget(routeIcon, 0, Qt::AlignTop);
    // Until a pass has been tried there is no route to report, so the row explains how the path is
    // chosen instead.
    const QString routeText =
        tried
            ? connectionRouteText(l10n.language(), status)
            : l10n.pick(
                  QStringLiteral("Ana kasaya nasıl ulaşılacağı. Otomatik: internet ve ana kasa çevrimiçiyse "
                                 "bulut, değilse yerel ağ; biri koparsa diğerine geçilir."),
                  QStringLiteral("How this device reaches the main register. Automatic: cloud when the "
                                 "internet and the main register are online, otherwise the local network; "
                                 "if one drops, the other takes over."));
    auto* routeLabel = makeLabel(routeText, TextStyle::bodySmall, routeRow);
    routeLabel->setObjectName(QStringLiteral("connectionRouteText"));
    routeLabel->setWordWrap(true);
    routeLayout->addWidget(routeLabel, 1);
    m_layout->addWidget(routeRow);

    // A choice of the local network does not use the internet path, so its readiness is left out.
    if (mode != ConnectionMode::lanOnly) {
        // No status at all counts as not ready.
        const bool ready = status && status->relayLinked;
        auto* readiness = makeLabel(
            ready
                ? l10n.pick(QStringLiteral("İnternet yolu hazır"), QStringLiteral("Internet path ready"))
                : l10n.pick(
                      QStringLiteral("İnternet yolu henüz hazır değil: ana kasa çevrimiçi olmalı; bu cihaz "
                                     "yerel ağ üzerinden bir kez eşitlendikten sonra hazır olur."),
                      QStringLiteral("The internet path is not ready yet: the main register must be online, "
                                     "and it becomes ready after this device has synchronised once over the "
                                     "local network.")),
            TextStyle::bodySmall, this);
        readiness->setObjectName(QStringLiteral("connection-readiness"));
        readiness->setWordWrap(true);
        if (ready)
            setTextColor(readiness, colors.success);
        else
            setMuted(readiness);
        m_layout->addWidget(readiness);
    }
}
