/*
 * Settles on Turkish or English from a widget's context, a locale, a language tag or the stored
 * device settings. Tags go through parseAppLanguage, which gives Turkish for whatever it can't
 * match, whereas load throws. The resulting object holds just the language, and its texts are
 * picked from that at each call.
 */
#include "shell/AppLocalizations.h"

#include "shell/ContextValue.h"
#include "shell/DeviceSettings.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

AppLocalizations::AppLocalizations(AppLanguage language)
    : m_language(language)
{
}

AppLocalizations AppLocalizations::of(const QObject* context)
{
    const QVariant code = contextValue(context, contextProperty);
    return AppLocalizations(code.isValid() ? parseAppLanguage(code.toString()) : AppLanguage::tr);
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Turkish;
}

// Accepts the same two languages as isSupported, so a caller that checks there first does not meet
// the exception.
AppLocalizations AppLocalizations::load(const QLocale& locale)
{
    if (locale.language() == QLocale::English)
        return AppLocalizations(AppLanguage::en);
    if (locale.language() == QLocale::Turkish)
        return AppLocalizations(AppLanguage::tr);
    throw std::invalid_argument("AppLocalizations.delegate failed to load unsupported locale \"" +
                                locale.name().toStdString() + "\".");
}

QLocale AppLocalizations::locale() const
{
    return isTurkish() ? QLocale(QLocale::Turkish, QLocale::Turkey)
                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString AppLocalizations::deliveryFee() const
{
    return pick(QStringLiteral("Teslimat ücreti"), QStringLiteral("Delivery fee"));
}

AppLanguage parseAppLanguage(const std::optional<QString>& tag)
{
    if (!tag)
        return AppLanguage::tr;
    // Called on every paint that reads the widget's language: no pattern to compile.
    QString code = *tag;
    const auto separator =
        std::find_if(code.cbegin(), code.cend(), [](QChar c) { return c == u'-' || c == u'_'; });
    // "en-GB" is cut at index 2 and leaves "en"; without a separator the cut falls at the full
    // length and changes nothing.
    code.truncate(separator - code.cbegin());
    code = code.toLower();
    for (const EnumEntry<AppLanguage>& entry : enumEntries<AppLanguage>()) {
        if (code == QLatin1String(entry.code))
            return entry.value;
    }
    return AppLanguage::tr;
}

// The match is exact: "EN" and "en-GB" become "tr" here, while parseAppLanguage lower-cases and
// cuts the tag first.
QString normalizeLanguageCode(const QString& code)
{
    return code == QLatin1String("en") ? code : QStringLiteral("tr");
}

AppLanguage resolveUiLanguage(const std::optional<QString>& userLocale,
                              std::optional<AppLanguage> deviceLanguage,
                              const QString& systemLocaleName)
{
    // A non-empty user locale decides even when its language is not supported: "de" gives Turkish,
    // not the device language.
    if (userLocale && !userLocale->isEmpty())
        return parseAppLanguage(userLocale);
    if (deviceLanguage)
        return *deviceLanguage;
    return parseAppLanguage(systemLocaleName);
}

// Does not look at the system locale, unlike resolveUiLanguage: with no stored language the set is
// Turkish.
AppLocalizations deviceLocalizations(const Preferences& prefs)
{
    return AppLocalizations(loadDeviceSettings(prefs).language.value_or(AppLanguage::tr));
}
