/*
 * Loads the alert settings once at construction, then keeps the map in memory and the preferences
 * in step by writing both on every save.
 */
#include "shell/AlertSettingsNotifier.h"

#include "core/config/Preferences.h"

#include <algorithm>
#include <cmath>

AlertSettingsNotifier::AlertSettingsNotifier(std::shared_ptr<Preferences> prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_settings(loadAlertSoundSettings(*m_prefs))
{
}

void AlertSettingsNotifier::saveAlertSound(AlertEvent event, AlertSoundSetting setting)
{
    // std::clamp lets NaN through, so a volume that is not finite becomes 0 first; 1.4 becomes 1.
    setting.volume = std::isfinite(setting.volume) ? std::clamp(setting.volume, 0.0, 1.0) : 0.0;
    setting.repeat = std::clamp(setting.repeat, 1, 3);
    const QString prefix = QStringLiteral("sound.") + enumCode(event) + QLatin1Char('.');
    m_prefs->setString(prefix + QStringLiteral("melody"), enumCode(setting.melody));
    m_prefs->setDouble(prefix + QStringLiteral("volume"), setting.volume);
    m_prefs->setInt(prefix + QStringLiteral("repeat"), setting.repeat);
    m_settings.insert(event, setting);
    // Sent last, so a slot that calls setting(event) gets the new value.
    emit changed(event);
}
