#pragma once

#include "channels/AlertSound.h"

#include <QMap>

class Preferences;

// The device's sound for each alert event, from "sound." + event + ".melody" / ".volume" /
// ".repeat": an absent or unknown melody gives the event's default, an absent volume or repeat
// the default; then volume is kept within 0 ... 1 and repeat within 1 ... 3. Defaults: online
// order marimba 0.9 twice, incoming call ring 1.0 once, warning alert 0.7 once.
[[nodiscard]] QMap<AlertEvent, AlertSoundSetting> loadAlertSoundSettings(const Preferences& prefs);
[[nodiscard]] AlertSoundSetting defaultAlertSoundSetting(AlertEvent event);
