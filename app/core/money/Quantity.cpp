/*
 * Keeps quantities in whole thousandths: unit counts are scaled by 1000 through a checked
 * multiplication, sums and differences are checked too, and text is built from the integer parts
 * without floating point.
 */
#include "core/money/Quantity.h"

#include "core/money/CheckedInt_p.h"

namespace {

// |value| as unsigned, valid for INT64_MIN too.
quint64 magnitude(qint64 value) { return value < 0 ? quint64(0) - quint64(value) : quint64(value); }

} // namespace

Quantity Quantity::fromUnits(qint64 units) { return Quantity(coreDetail::checkedMul(units, 1000)); }

Quantity Quantity::plus(Quantity other) const
{
    return Quantity(coreDetail::checkedAdd(m_milli, other.m_milli));
}

Quantity Quantity::minus(Quantity other) const
{
    return Quantity(coreDetail::checkedSub(m_milli, other.m_milli));
}

QString Quantity::toString() const
{
    const quint64 abs = magnitude(m_milli);
    QString text = m_milli < 0 ? QStringLiteral("-") : QString();
    text += QString::number(abs / 1000);
    const quint64 fraction = abs % 1000;
    if (fraction != 0) {
        // Padding keeps the place value: 5 becomes "005", so 1005 reads "1.005".
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        // Stops before digits is empty, because fraction is not 0: "500" becomes "5".
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}
