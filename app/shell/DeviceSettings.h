#pragma once

#include "core/enums/AppLanguage.h"
#include "core/enums/DeviceMode.h"

#include <optional>

class Preferences;

enum class ThemeMode
{
    system,
    light,
    dark,
};

// The device's own UI language, theme, mode and setup flag, as the preferences hold them.
struct DeviceSettings
{
    std::optional<AppLanguage> language; // none: follow the user or the system
    ThemeMode themeMode = ThemeMode::system;
    std::optional<DeviceMode> mode;
    bool setupCompleted = false;

    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

// From "device.language", "device.themeMode", "device.mode" and "device.setupCompleted": any
// language text but "en" reads as Turkish, an unknown theme as system, an unknown mode as none.
[[nodiscard]] DeviceSettings loadDeviceSettings(const Preferences& prefs);
