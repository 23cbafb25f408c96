#pragma once

// The language a document is printed in, whatever the screen's language: its Turkish or English
// labels, money in that locale with the store currency's symbol, and its date forms. Times are
// shown in the device's local time zone.
#include "core/money/Money.h"
#include "core/money/MoneyFormatter.h"

#include <QString>

class PrintContext
{
public:
    // `locale` "tr" or "en" (anything else reads as "tr"); `isBaseLanguage`: the branch's default
    // document language, whose names are printed as stored, untranslated.
    explicit PrintContext(const QString& locale = QStringLiteral("tr"), bool isBaseLanguage = true);

    [[nodiscard]] const QString& locale() const { return m_locale; }
    [[nodiscard]] bool isTurkish() const { return m_locale == QLatin1String("tr"); }
    [[nodiscard]] bool isBaseLanguage() const { return m_isBaseLanguage; }
    [[nodiscard]] const MoneyFormatter& money() const { return m_money; }

    // The literal of the document's language.
    [[nodiscard]] QString text(const QString& turkish, const QString& english) const
    {
        return isTurkish() ? turkish : english;
    }
    [[nodiscard]] QString formatMoney(Money amount) const { return m_money.formatMoney(amount); }
    [[nodiscard]] QString formatMoney(qint64 minor) const { return formatMoney(Money(minor)); }
    // The locale's numeric date: "5.1.2024" (Turkish), "1/5/2024" (English).
    [[nodiscard]] QString formatDate(qint64 epochMs) const;
    // 24-hour hours and minutes: "14:03".
    [[nodiscard]] QString formatTime(qint64 epochMs) const;
    // The date, a space and the time.
    [[nodiscard]] QString formatDateTime(qint64 epochMs) const;
    // Upper case for the document's language (Part of every title).
    [[nodiscard]] QString upper(const QString& text) const;

private:
    QString m_locale;
    bool m_isBaseLanguage;
    MoneyFormatter m_money;
};

// The language a document is printed in: "en" and "tr" stay, every other code becomes "tr".
[[nodiscard]] QString documentLanguageCode(const QString& code);

// Upper case by the general Unicode rules; for "tr" and "az" every "i" first becomes "İ" and
// every "ı" "I".
[[nodiscard]] QString upperCaseForLocale(const QString& text, const QString& locale);
