#pragma once

#include "backoffice/SettingsHubEntries.h"
#include "shell/ui/AppIcon.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QWidget>

class ProviderContainer;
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

// The page at "/settings": a "Management" card with a tile for each settings page the signed-in
// user may open (1 to 3 columns of at least 300), then the device rows Backup (after approval),
// Application logs and Design catalog. It follows the session. Keys: "settingsHubScreen",
// "settings-tile-<entry key>", "settings-grid", "settings-backup", "settings-logs",
// "settings-design".
class SettingsHubScreen final : public QWidget
{
    Q_OBJECT

public:
    SettingsHubScreen(ProviderContainer& container, QWidget* parent = nullptr);

    [[nodiscard]] int gridColumns() const { return m_columns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTiles();
    void arrangeTiles();
    QCoro::Task<void> openBackup();
    void openLogs();

    ProviderContainer& m_container;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QList<SettingsTile*> m_tiles;
    int m_columns = 0;
};
