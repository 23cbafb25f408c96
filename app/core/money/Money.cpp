/*
 * Computes on whole minor units, never floating point: sums pass through checked helpers, and
 * products are widened to 128 bits, rounded, then narrowed.
 */
#include "core/money/Money.h"

#include "core/money/CheckedInt_p.h"

Money Money::plus(Money other) const
{
    return Money(coreDetail::checkedAdd(m_amountMinor, other.m_amountMinor));
}

Money Money::minus(Money other) const
{
    return Money(coreDetail::checkedSub(m_amountMinor, other.m_amountMinor));
}

Money Money::abs() const
{
    // Checked, because the smallest 64-bit value has no positive counterpart.
    return m_amountMinor < 0 ? Money(coreDetail::checkedSub(0, m_amountMinor)) : *this;
}

Money Money::timesQuantity(Quantity quantity) const
{
    const coreDetail::Int128 product = coreDetail::Int128(m_amountMinor) * quantity.milli();
    return Money(coreDetail::narrow(coreDetail::divRoundHalfAwayFromZero128(product, 1000)));
}

QString Money::toString() const
{
    // Negating as unsigned gives the right magnitude even for the smallest 64-bit value.
    const quint64 abs = m_amountMinor < 0 ? quint64(0) - quint64(m_amountMinor) : quint64(m_amountMinor);
    QString text = m_amountMinor < 0 ? QStringLiteral("-") : QString();
    text += QString::number(abs / 100);
    text += QLatin1Char('.');
    text += QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    return text;
}
