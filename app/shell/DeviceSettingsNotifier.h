#pragma once

#include "shell/DeviceSettings.h"

#include <QObject>

#include <memory>

class Preferences;

// The device's own settings as one live value: each change writes the preference, replaces the
// value and tells its listeners (the router re-runs its redirects when the setup flag
// or the device mode changes; the app view follows language and theme).
class DeviceSettingsNotifier final : public QObject
{
    Q_OBJECT

public:
    explicit DeviceSettingsNotifier(std::shared_ptr<Preferences> prefs, QObject* parent = nullptr);

    [[nodiscard]] const DeviceSettings& settings() const { return m_settings; }
    // The device mode, the main register while none is chosen.
    [[nodiscard]] DeviceMode deviceMode() const { return m_settings.mode.value_or(DeviceMode::hub); }

    // None removes the language, so the UI follows the user or the system.
    void setDeviceLanguage(std::optional<AppLanguage> language);
    void setThemeMode(ThemeMode mode);
    void setDeviceMode(DeviceMode mode);
    void completeSetup();

signals:
    void changed(const DeviceSettings& before);
    void setupCompletedChanged();
    void deviceModeChanged();

private:
    void replace(const DeviceSettings& next);

    std::shared_ptr<Preferences> m_prefs;
    DeviceSettings m_settings;
};
