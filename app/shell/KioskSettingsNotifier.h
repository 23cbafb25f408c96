#pragma once

#include "shell/KioskSettings.h"

#include <QObject>

#include <memory>

class DesktopPlatform;
class Preferences;

// Kiosk mode and start with the desktop session as one live value.
class KioskSettingsNotifier final : public QObject
{
    Q_OBJECT

public:
    KioskSettingsNotifier(std::shared_ptr<Preferences> prefs,
                          std::shared_ptr<const DesktopPlatform> platform,
                          QObject* parent = nullptr);

    [[nodiscard]] const KioskSettings& settings() const { return m_settings; }

    // Stores the flag, then applies it to the window; the caller asks for approval first. The
    // flag stays stored when the window fails, so the next start applies it again.
    void setKiosk(bool enabled);
    // Writes or removes the autostart entry; only when that succeeded is the flag stored.
    [[nodiscard]] bool updateAutostart(bool enabled);

signals:
    void changed();

private:
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<const DesktopPlatform> m_platform;
    KioskSettings m_settings;
};
