/*
 * Builds the settings start page: a grid of tiles that depends on the session, above fixed rows
 * for this device. A session change makes showTiles replace the tiles, and arrangeTiles places
 * them; a resize of the grid runs arrangeTiles alone, through the event filter. Tiles and the
 * design row navigate by the router, while backup and logs open dialogs over the page. Only the
 * backup row asks for approval first.
 */
#include "backoffice/ui/SettingsHubScreen.h"

#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/LogViewer.h"
#include "backoffice/ui/RequireApproval.h"
#include "backoffice/ui/SettingsRow.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/BackupPanel.h"
#include "shell/ui/IconCircle.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Chooses a tile's icon by its entry key. Related entries share one, and a key not listed gets the
// general settings icon, so a new entry works before it has a line here.
AppIcon iconFor(const QString& key)
{
    if (key == QLatin1String("categories") || key == QLatin1String("products"))
        return AppIcon::fastfood;
    if (key == QLatin1String("modifiers"))
        return AppIcon::filter;
    if (key == QLatin1String("tables"))
        return AppIcon::tables;
    if (key == QLatin1String("users") || key == QLatin1String("roles"))
        return AppIcon::people;
    if (key == QLatin1String("printers") || key == QLatin1String("print-routes") ||
        key == QLatin1String("receipt-design"))
        return AppIcon::reports;
    if (key == QLatin1String("currency"))
        return AppIcon::wallet;
    if (key == QLatin1String("integrations") || key == QLatin1String("lan"))
        return AppIcon::globe;
    return AppIcon::settings;
}

} // namespace

SettingsTile::SettingsTile(AppIcon icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent)
{
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(new IconCircle(icon, 22, 10, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ElidedLabel(title, this);
    titleLabel->setFont(textFont(TextStyle::titleSmall));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ElidedLabel(subtitle, this);
    subtitleLabel->setFont(textFont(TextStyle::bodySmall));
    setMuted(subtitleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    auto* chevron = new QLabel(this);
    // The pixmap is drawn once, with the colours and pixel ratio of the moment the tile is built.
    chevron->setPixmap(
        iconPixmap(AppIcon::chevronRight, AppColors::of(parent).muted, 20, devicePixelRatioF()));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
}

// Acts on release, and only inside the tile, so a user can cancel a press by dragging off before
// letting go.
void SettingsTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

// The session and the approvals are kept as references, so the objects behind them must outlive
// the returned struct and the screen that stores it.
SettingsHubServices SettingsHubServices::from(ProviderContainer& container)
{
    return {container.read(staffSessionProvider), container.read(approvalServiceProvider),
            BackupServices::from(container)};
}

// Creates the fixed parts once; only the tiles inside m_grid are replaced later. Texts here use
// the language found at `parent`, as this widget is still being built.
SettingsHubScreen::SettingsHubScreen(SettingsHubServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settingsHubScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);

    auto* management = new QFrame(this);
    management->setProperty("card", true);
    auto* managementLayout = new QVBoxLayout(management);
    managementLayout->setContentsMargins(20, 20, 20, 20);
    managementLayout->setSpacing(16);
    managementLayout->addWidget(makeLabel(l10n.pick(QStringLiteral("Yönetim"), QStringLiteral("Management")),
                                          TextStyle::titleMedium, management));
    m_grid = new QWidget(management);
    m_grid->setObjectName(QStringLiteral("settings-grid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(12);
    // The filter lets the screen see the grid's own width, which is less than the page's by the
    // card's margins. A resize before the first showTiles finds an empty tile list and places
    // nothing.
    m_grid->installEventFilter(this);
    managementLayout->addWidget(m_grid);

    auto* device = new QFrame(this);
    device->setProperty("card", true);
    auto* deviceLayout = new QVBoxLayout(device);
    deviceLayout->setContentsMargins(0, 4, 0, 4);
    deviceLayout->setSpacing(0);
    auto* backup =
        new SettingsRow(AppIcon::shield, l10n.pick(QStringLiteral("Yedekleme"), QStringLiteral("Backup")),
                        l10n.pick(QStringLiteral("Yerel veritabanı yedekleri ve geri yükleme"),
                                  QStringLiteral("Local database backups and restore")),
                        nullptr, device);
    backup->setObjectName(QStringLiteral("settings-backup"));
    // openBackup waits for an approval, so it runs detached and the click handler returns at once.
    connect(backup, &SettingsRow::clicked, this, [this] { detachTask(openBackup()); });
    auto* logs = new SettingsRow(
        AppIcon::reports, l10n.pick(QStringLiteral("Uygulama kayıtları"), QStringLiteral("Application logs")),
        l10n.pick(QStringLiteral("Hata ve uyarı kayıtları (destek için)"),
                  QStringLiteral("Error and warning logs (for support)")),
        nullptr, device);
    logs->setObjectName(QStringLiteral("settings-logs"));
    connect(logs, &SettingsRow::clicked, this, [this] { openLogs(); });
    auto* design = new SettingsRow(
        AppIcon::apps, l10n.pick(QStringLiteral("Tasarım kataloğu"), QStringLiteral("Design catalog")),
        l10n.pick(QStringLiteral("Ortak bileşenlerin canlı örnekleri"),
                  QStringLiteral("Live examples of shared components")),
        nullptr, device);
    design->setObjectName(QStringLiteral("settings-design"));
    connect(design, &SettingsRow::clicked, this, [this] {
        // The router is looked up at the click, and without one the click does nothing.
        if (AppRouter* router = AppRouter::of(this))
            router->go(QStringLiteral("/settings/design"));
    });
    deviceLayout->addWidget(backup);
    deviceLayout->addWidget(makeDivider(device));
    deviceLayout->addWidget(logs);
    deviceLayout->addWidget(makeDivider(device));
    deviceLayout->addWidget(design);

    auto* page = new PageLayout({l10n.pick(QStringLiteral("Ayarlar"), QStringLiteral("Settings")),
                                 std::nullopt,
                                 {},
                                 {management, device},
                                 0,
                                 true},
                                this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The signal reports later changes only, so the first set of tiles needs the direct call
    // below.
    connect(&m_services.session, &StaffSessionNotifier::sessionChanged, this, [this] { showTiles(); });
    showTiles();
}

// Rebuilds all tiles from the entries the current session may see. Deleting a tile also takes it
// out of the grid layout, so no stale cells remain.
void SettingsHubScreen::showTiles()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // No real arrangement has zero columns, so this makes arrangeTiles place the new tiles even
    // when the width is unchanged.
    m_columns = 0;
    for (const SettingsHubEntry& entry : visibleSettingsHubEntries(m_services.session.session())) {
        auto* tile = new SettingsTile(iconFor(entry.key), l10n.pick(entry.titleTr, entry.titleEn),
                                      l10n.pick(entry.subtitleTr, entry.subtitleEn), m_grid);
        tile->setObjectName(QStringLiteral("settings-tile-") + entry.key);
        // Copied because the click comes after the loop, when `entry` no longer exists.
        const QString route = entry.route;
        connect(tile, &SettingsTile::clicked, this, [this, route] {
            if (AppRouter* router = AppRouter::of(this))
                router->go(route);
        });
        m_tiles.append(tile);
    }
    arrangeTiles();
}

// Fills the grid row by row. With three columns the tile at index 4 goes to row 1, column 1; when
// the grid narrows to two columns it moves to row 2, column 0.
void SettingsHubScreen::arrangeTiles()
{
    const int columns = settingsGridColumns(m_grid->width());
    // Most resizes keep the column count. If the layout also holds every tile already, there is
    // nothing to move.
    if (columns == m_columns && m_gridLayout->count() == m_tiles.size())
        return;
    m_columns = columns;
    // Takes the tiles out of the layout without deleting them, so they can be added again at their
    // new cells.
    for (SettingsTile* tile : std::as_const(m_tiles))
        m_gridLayout->removeWidget(tile);
    // Columns in use share the width equally, and the rest get no stretch. Going from three
    // columns to two sets 1, 1, 0; without the zero, the empty third column would still claim a
    // share. The bound 3 is the largest column count, so it must grow if that does.
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        m_gridLayout->addWidget(m_tiles[i], int(i / columns), int(i % columns));
        // A child added to a parent that is already visible starts hidden, as happens when the
        // session changes while the page is open.
        m_tiles[i]->show();
    }
}

// The event is only observed: the result comes from the base class, so the grid still handles its
// own resize.
bool SettingsHubScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        arrangeTiles();
    return QWidget::eventFilter(watched, event);
}

// Asks for approval under the adminSettings permission and opens the backup dialog only when an
// approver comes back. No approver ends it quietly.
QCoro::Task<void> SettingsHubScreen::openBackup()
{
    // The screen may be destroyed during the wait. The guard detects that, and the backups are
    // copied beforehand so that no member is read after resuming.
    QPointer<SettingsHubScreen> self(this);
    BackupServices backups = m_services.backups;
    auto approving = requireApproval(this, m_services.approvals, Permission::adminSettings,
                                     QStringLiteral("settings.backup"));
    const std::optional<User> approver = co_await std::move(approving);
    if (!approver || !self)
        co_return;
    openBackupDialog(self, std::move(backups));
}

// Opens the log viewer without an approval step. The viewer is created when the dialog calls
// `body` with the parent it is to live in.
void SettingsHubScreen::openLogs()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Uygulama kayıtları"), QStringLiteral("Application logs"));
    options.subtitle = l10n.pick(QStringLiteral("Hata ve uyarı kayıtları (destek için)"),
                                 QStringLiteral("Error and warning logs (for support)"));
    options.width = 640;
    options.hideFooter = true;
    options.objectName = QStringLiteral("logsDialog");
    options.body = [](QWidget* parent) { return new LogViewer(appLogger(), parent); };
    AppDialog::open(this, std::move(options));
}
