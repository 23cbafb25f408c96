/*
 * Builds the sound of each alert event by starting from its built-in default and replacing each
 * part for which the device preferences hold a usable value.
 */
#include "shell/AlertSoundSettings.h"

#include "core/config/Preferences.h"

#include <algorithm>
#include <cmath>

AlertSoundSetting defaultAlertSoundSetting(AlertEvent event)
{
    switch (event) {
    case AlertEvent::onlineOrder:
        return {AlertMelody::marimba, 0.9, 2};
    case AlertEvent::incomingCall:
        return {AlertMelody::ring, 1.0, 1};
    // Leaves the switch for the final return, which also covers a value outside the enum.
    case AlertEvent::warning:
        break;
    }
    return {AlertMelody::alert, 0.7, 1};
}

QMap<AlertEvent, AlertSoundSetting> loadAlertSoundSettings(const Preferences& prefs)
{
    QMap<AlertEvent, AlertSoundSetting> settings;
    for (const EnumEntry<AlertEvent>& entry : enumEntries<AlertEvent>()) {
        const QString prefix = QStringLiteral("sound.") + QString::fromLatin1(entry.code) + QLatin1Char('.');
        AlertSoundSetting setting = defaultAlertSoundSetting(entry.value);
        if (const auto melody =
                enumByCodeOrNull<AlertMelody>(prefs.stringValue(prefix + QStringLiteral("melody"))))
            setting.melody = *melody;
        const double volume = prefs.doubleValue(prefix + QStringLiteral("volume")).value_or(setting.volume);
        // std::clamp would let NaN through, so a non-finite volume gives the event's default; a
        // finite 1.4 becomes 1.0.
        setting.volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : setting.volume;
        // Clamped as qint64 before narrowing: 4294967297 gives 3, where narrowing first would give
        // 1.
        setting.repeat = int(std::clamp<qint64>(
            prefs.intValue(prefix + QStringLiteral("repeat")).value_or(setting.repeat), 1, 3));
        settings.insert(entry.value, setting);
    }
    return settings;
}
