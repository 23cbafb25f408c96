/*
 * Joins the locale's short date with a fixed HH:mm time, both from one local-time conversion.
 */
#include "core/time/DateTimeText.h"

#include <QDateTime>

QString formatDateTime(qint64 epochMs, const QLocale& locale)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime();
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           at.toString(QStringLiteral("HH:mm"));
}
