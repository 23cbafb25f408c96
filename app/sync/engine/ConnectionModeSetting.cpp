/*
 * Reads the stored connection mode from the preferences and falls back to automatic.
 */
#include "sync/engine/ConnectionModeSetting.h"

#include "core/config/Preferences.h"

ConnectionMode loadConnectionMode(const Preferences& prefs)
{
    return enumByCodeOrNull<ConnectionMode>(prefs.stringValue(QStringLiteral("connection.mode")))
        .value_or(ConnectionMode::auto_);
}
