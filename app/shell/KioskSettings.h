#pragma once

#include <QString>

class Preferences;

// Kiosk mode ("device.kiosk") and start with the desktop session ("device.autostart"); absent
// keys read as off.
struct KioskSettings
{
    bool kiosk = false;
    bool autostart = false;

    static inline const QString kioskKey = QStringLiteral("device.kiosk");
    static inline const QString autostartKey = QStringLiteral("device.autostart");

    friend bool operator==(const KioskSettings&, const KioskSettings&) = default;
};

[[nodiscard]] KioskSettings loadKioskSettings(const Preferences& prefs);
