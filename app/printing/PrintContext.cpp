/*
 * Formats dates, times and capitals for one of two document languages. The code is normalised once
 * on construction, so the formatting methods only need to tell Turkish from English.
 */
#include "printing/PrintContext.h"

#include <QDateTime>

QString documentLanguageCode(const QString& code)
{
    return code == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("tr");
}

// The money formatter reads m_locale, so that member must stay declared before m_money.
PrintContext::PrintContext(const QString& locale, bool isBaseLanguage)
    : m_locale(documentLanguageCode(locale))
    , m_isBaseLanguage(isBaseLanguage)
    , m_money(initMoneyFormatter(m_locale == QLatin1String("en") ? QStringLiteral("en-US")
                                                                 : QStringLiteral("tr-TR")))
{
}

QString PrintContext::formatDate(qint64 epochMs) const
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(epochMs).date();
    return isTurkish() ? date.toString(QStringLiteral("d.M.yyyy"))
                       : date.toString(QStringLiteral("M/d/yyyy"));
}

QString PrintContext::formatTime(qint64 epochMs) const
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).time().toString(QStringLiteral("HH:mm"));
}

QString PrintContext::formatDateTime(qint64 epochMs) const
{
    return formatDate(epochMs) + QLatin1Char(' ') + formatTime(epochMs);
}

QString PrintContext::upper(const QString& text) const { return upperCaseForLocale(text, m_locale); }

// Plain toUpper turns "i" into a dotless "I", which is wrong in Turkish, so both letters are
// replaced beforehand: "bilgi" becomes "BİLGİ".
QString upperCaseForLocale(const QString& text, const QString& locale)
{
    QString source = text;
    if (locale == QLatin1String("tr") || locale == QLatin1String("az")) {
        source.replace(QChar(u'i'), QChar(u'İ'));
        source.replace(QChar(u'ı'), QChar(u'I'));
    }
    return source.toUpper();
}
