/*
 * Holds both flags, loaded once at construction, and passes changes on to the desktop. Neither
 * setter compares with the current value, so setting the same value again still acts on the
 * desktop.
 */
#include "shell/KioskSettingsNotifier.h"

#include "core/config/Preferences.h"
#include "shell/DesktopPlatform.h"

KioskSettingsNotifier::KioskSettingsNotifier(std::shared_ptr<Preferences> prefs,
                                             std::shared_ptr<const DesktopPlatform> platform,
                                             QObject* parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_platform(std::move(platform))
    , m_settings(loadKioskSettings(*m_prefs))
{
}

void KioskSettingsNotifier::setKiosk(bool enabled)
{
    m_prefs->setBool(KioskSettings::kioskKey, enabled);
    m_settings.kiosk = enabled;
    emit changed();
    m_platform->applyKioskMode(enabled);
}

bool KioskSettingsNotifier::updateAutostart(bool enabled)
{
    // On failure nothing is emitted and settings() keeps the old flag; the caller learns of it
    // only through the result.
    if (!m_platform->setAutostart(enabled))
        return false;
    m_prefs->setBool(KioskSettings::autostartKey, enabled);
    m_settings.autostart = enabled;
    emit changed();
    return true;
}
