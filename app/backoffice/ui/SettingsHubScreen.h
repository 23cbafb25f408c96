#pragma once

#include "backoffice/SettingsHubEntries.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/BackupPanel.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QWidget>

class ApprovalService;
class ProviderContainer;
class StaffSessionNotifier;
class QGridLayout;

// A tile of the settings hub: the icon in a round badge, the title, the subtitle on one line
// and a chevron, in a bordered card; a press anywhere runs its action.
class SettingsTile final : public QFrame
{
    Q_OBJECT

public:
    SettingsTile(AppIcon icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// What the settings hub uses: the session (which tiles show) and, for the backup row, the
// approval and the backups.
struct SettingsHubServices
{
    StaffSessionNotifier& session;
    ApprovalService& approvals;
    BackupServices backups;

    [[nodiscard]] static SettingsHubServices from(ProviderContainer& container);
};

// The page at "/settings": a "Management" card with a tile for each settings page the signed-in
// user may open (1 to 3 columns of at least 300), then the device rows Backup (after approval),
// Application logs and Design catalog. It follows the session. Keys: "settingsHubScreen",
// "settings-tile-<entry key>", "settings-grid", "settings-backup", "settings-logs",
// "settings-design".
class SettingsHubScreen final : public QWidget
{
    Q_OBJECT

public:
    SettingsHubScreen(SettingsHubServices services, QWidget* parent = nullptr);

    [[nodiscard]] int gridColumns() const { return m_columns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTiles();
    void arrangeTiles();
    QCoro::Task<void> openBackup();
    void openLogs();

    SettingsHubServices m_services;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QList<SettingsTile*> m_tiles;
    int m_columns = 0;
};
