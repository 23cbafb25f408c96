#pragma once

#include "core/enums/AppLanguage.h"

#include <QLocale>
#include <QString>

#include <optional>

class Preferences;
class QObject;

// The text set of one UI language. Every screen picks each of its texts by the current set:
// `l10n.pick("Kaydedildi", "Saved")`. Only Turkish and English exist.
class AppLocalizations
{
public:
    // The dynamic property by which the app view tells its subtree the UI language.
    static constexpr const char* contextProperty = "brevanoLanguage";

    explicit AppLocalizations(AppLanguage language = AppLanguage::tr);

    // The set of the view that holds `context`, found up its parent chain; the application
    // object answers for windows without a parent. Turkish outside any app view.
    [[nodiscard]] static AppLocalizations of(const QObject* context);
    // For "en" or "tr" (region ignored); any other language fails with an error that begins
    // "AppLocalizations.delegate failed to load unsupported locale".
    [[nodiscard]] static AppLocalizations load(const QLocale& locale);
    [[nodiscard]] static bool isSupported(const QLocale& locale);

    [[nodiscard]] AppLanguage language() const { return m_language; }
    [[nodiscard]] bool isTurkish() const { return m_language == AppLanguage::tr; }
    [[nodiscard]] QString languageCode() const { return enumCode(m_language); }
    [[nodiscard]] QLocale locale() const;

    [[nodiscard]] QString pick(const QString& turkish, const QString& english) const
    {
        return isTurkish() ? turkish : english;
    }

    [[nodiscard]] QString deliveryFee() const;

private:
    AppLanguage m_language;
};

// The language of a locale tag ("en-GB", "tr_TR", "de"): cut at the first "-" or "_",
// lower-cased, matched against the codes; none and anything else give Turkish.
[[nodiscard]] AppLanguage parseAppLanguage(const std::optional<QString>& tag);
// "en" and "tr" stay; every other code becomes "tr".
[[nodiscard]] QString normalizeLanguageCode(const QString& code);
// The signed-in user's locale, else the device language, else the system's.
[[nodiscard]] AppLanguage resolveUiLanguage(const std::optional<QString>& userLocale,
                                            std::optional<AppLanguage> deviceLanguage,
                                            const QString& systemLocaleName);
// The set of the device language, for services that have no screen.
[[nodiscard]] AppLocalizations deviceLocalizations(const Preferences& prefs);
