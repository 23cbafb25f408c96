/*
 * Supplies the fixed list of VAT rates and formats a rate using integer arithmetic alone.
 */
#include "backoffice/VatRate.h"

const QList<qint64>& vatRateChoices()
{
    static const QList<qint64> choices{0, 100, 1000, 2000};
    return choices;
}

QString formatVatRate(qint64 basisPoints)
{
    const qint64 whole = basisPoints / 100;
    // For 1005, whole is 10 and rest is 5, padded to "05": "%10,05".
    const qint64 rest = basisPoints % 100;
    if (rest == 0)
        return QLatin1Char('%') + QString::number(whole);
    return QLatin1Char('%') + QString::number(whole) + QLatin1Char(',') +
           QStringLiteral("%1").arg(rest < 0 ? -rest : rest, 2, 10, QLatin1Char('0'));
}
