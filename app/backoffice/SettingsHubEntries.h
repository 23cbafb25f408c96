#pragma once

#include "backoffice/Permission.h"
#include "backoffice/StaffSession.h"

#include <QList>
#include <QString>

#include <optional>

// One tile of the settings hub: where it leads and who sees it.
struct SettingsHubEntry
{
    QString key; // "categories", "products", ... the tile's key is "settings-tile-" + key
    QString titleTr;
    QString titleEn;
    QString subtitleTr;
    QString subtitleEn;
    QString route;
    std::optional<Permission> permission; // none: every user
};

// The hub's thirteen entries in their fixed order.
[[nodiscard]] const QList<SettingsHubEntry>& settingsHubEntries();
// Those the signed-in user may open; with nobody signed in only "App settings".
[[nodiscard]] QList<SettingsHubEntry> visibleSettingsHubEntries(const std::optional<StaffSession>& session);
// The tile grid for an inner width: floor(width / 300) columns within 1 ... 3, 12 apart.
[[nodiscard]] int settingsGridColumns(int width);
[[nodiscard]] int settingsTileWidth(int width);
