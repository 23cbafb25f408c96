/*
 * Fills the struct by position, so the two reads must follow the order of its fields.
 */
#include "shell/KioskSettings.h"

#include "core/config/Preferences.h"

KioskSettings loadKioskSettings(const Preferences& prefs)
{
    return {prefs.boolValue(KioskSettings::kioskKey).value_or(false),
            prefs.boolValue(KioskSettings::autostartKey).value_or(false)};
}
