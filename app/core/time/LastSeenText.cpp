/*
 * Shows a missing time as a dash, otherwise the local date and time with the date order chosen by
 * the app language.
 */
#include "core/time/LastSeenText.h"

#include <QDateTime>

QString formatLastSeen(std::optional<qint64> epochMs, AppLanguage language)
{
    if (!epochMs)
        return QStringLiteral("—");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*epochMs).toLocalTime();
    // 5 March 2026 is 05.03.2026 for AppLanguage::tr, otherwise 3/5/2026.
    const QString date = language == AppLanguage::tr ? local.toString(QStringLiteral("dd.MM.yyyy"))
                                                     : local.toString(QStringLiteral("M/d/yyyy"));
    return date + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
}
