/*
 * Keeps the device settings the same in memory and in the preferences. Each setter changes a copy
 * of the current value, writes its own key and passes the copy to replace(), which swaps the value
 * in and emits the signals.
 */
#include "shell/DeviceSettingsNotifier.h"

#include "core/config/Preferences.h"

namespace {

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    // Also written out in full; loadDeviceSettings() has no branch for this text and arrives at it
    // through the default.
    return QStringLiteral("system");
}

} // namespace

DeviceSettingsNotifier::DeviceSettingsNotifier(std::shared_ptr<Preferences> prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_settings(loadDeviceSettings(*m_prefs))
{
}

void DeviceSettingsNotifier::setDeviceLanguage(std::optional<AppLanguage> language)
{
    DeviceSettings next = m_settings;
    next.language = language;
    if (language)
        m_prefs->setString(QStringLiteral("device.language"), enumCode(*language));
    else
        m_prefs->remove(QStringLiteral("device.language"));
    replace(next);
}

void DeviceSettingsNotifier::setThemeMode(ThemeMode mode)
{
    DeviceSettings next = m_settings;
    next.themeMode = mode;
    m_prefs->setString(QStringLiteral("device.themeMode"), themeModeName(mode));
    replace(next);
}

void DeviceSettingsNotifier::setDeviceMode(DeviceMode mode)
{
    DeviceSettings next = m_settings;
    next.mode = mode;
    m_prefs->setString(QStringLiteral("device.mode"), enumCode(mode));
    replace(next);
}

void DeviceSettingsNotifier::completeSetup()
{
    DeviceSettings next = m_settings;
    next.setupCompleted = true;
    m_prefs->setBool(QStringLiteral("device.setupCompleted"), true);
    replace(next);
}

void DeviceSettingsNotifier::replace(const DeviceSettings& next)
{
    if (next == m_settings)
        return;
    // The signal carries the earlier value, while m_settings is assigned before any signal, so a
    // slot that calls settings() sees the new one.
    const DeviceSettings before = m_settings;
    m_settings = next;
    emit changed(before);
    if (before.setupCompleted != next.setupCompleted)
        emit setupCompletedChanged();
    // Compares the optional modes, so going from none to hub emits too, although deviceMode()
    // returns hub both times.
    if (before.mode != next.mode)
        emit deviceModeChanged();
}
