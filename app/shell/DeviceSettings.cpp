/*
 * Builds the settings value from four stored keys and writes nothing back, so a missing key leaves
 * the default of its field.
 */
#include "shell/DeviceSettings.h"

#include "core/config/Preferences.h"
#include "shell/AppLocalizations.h"

DeviceSettings loadDeviceSettings(const Preferences& prefs)
{
    DeviceSettings settings;
    // The parser runs only when a text is stored, so an absent key stays none instead of turning
    // into a language.
    if (const auto language = prefs.stringValue(QStringLiteral("device.language")))
        settings.language = parseAppLanguage(language);
    const QString theme = prefs.stringValue(QStringLiteral("device.themeMode")).value_or(QString());
    if (theme == QLatin1String("light"))
        settings.themeMode = ThemeMode::light;
    else if (theme == QLatin1String("dark"))
        settings.themeMode = ThemeMode::dark;
    settings.mode = enumByCodeOrNull<DeviceMode>(prefs.stringValue(QStringLiteral("device.mode")));
    settings.setupCompleted = prefs.boolValue(QStringLiteral("device.setupCompleted")).value_or(false);
    return settings;
}
