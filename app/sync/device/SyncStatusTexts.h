#pragma once

#include "core/enums/AppLanguage.h"
#include "sync/SyncStatus.h"

#include <QString>

#include <optional>

// The texts the connection screens make of a sync status, in the UI language.

// How the last pass reached the main register, or that it could not.
[[nodiscard]] QString connectionRouteText(AppLanguage language, const std::optional<SyncStatus>& status);
// How many changes wait to be sent.
[[nodiscard]] QString pendingChangesText(AppLanguage language, qint64 count);
// A pass has run, or failed, at least once.
[[nodiscard]] bool syncWasTried(const std::optional<SyncStatus>& status);
// The main register cannot be reached after a pass was tried: the banner shows.
[[nodiscard]] bool showsUnreachableBanner(const std::optional<SyncStatus>& status);
// The clock offset in whole seconds (halves away from zero) when it is 30 s or more, else none.
[[nodiscard]] std::optional<qint64> clockDriftSeconds(const std::optional<SyncStatus>& status);
