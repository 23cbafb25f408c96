#pragma once

#include "core/enums/AppLanguage.h"

#include <QString>

#include <optional>

// When a device was last seen (or a sync last ran), in local time: the language's numeric date
// ("17.12.2026" in Turkish, "12/17/2026" in English) and the 24-hour time; "—" for never.
[[nodiscard]] QString formatLastSeen(std::optional<qint64> epochMs, AppLanguage language);
