/*
 * Adds, scales and splits amounts in integer arithmetic. Products are formed in 128 bits and
 * narrowed to 64 only at the end. A VAT split rounds the net and derives the tax by subtraction,
 * while an allocation truncates the shares and then hands out the units still missing, so in both
 * the parts add up to the input.
 */
#include "core/money/MoneyMath.h"

#include "core/errors/InvalidArgument.h"
#include "core/money/CheckedInt_p.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

QString ratiosText(const QList<qint64>& ratios)
{
    QStringList parts;
    for (qint64 ratio : ratios)
        parts << QString::number(ratio);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

Money sumMoney(const QList<Money>& amounts)
{
    Money sum = Money::zero;
    for (Money amount : amounts)
        sum = sum.plus(amount);
    return sum;
}

Money mulDivMoney(Money amount, qint64 numerator, qint64 denominator)
{
    const coreDetail::Int128 product = coreDetail::Int128(amount.amountMinor()) * numerator;
    return Money(coreDetail::narrow(coreDetail::divRoundHalfAwayFromZero128(product, denominator)));
}

TaxBreakdown splitVat(Money gross, qint64 rateBp)
{
    if (rateBp == 0)
        return TaxBreakdown(gross, Money::zero);
    const coreDetail::Int128 scaled = coreDetail::Int128(gross.amountMinor()) * 10000;
    // Gross is net x (10000 + rateBp) / 10000, solved here for net: 100 at 1000 bp is 1000000 /
    // 11000, rounded to 91, leaving 9 as tax.
    const Money net(coreDetail::narrow(
        coreDetail::divRoundHalfAwayFromZero128(scaled, coreDetail::Int128(10000) + rateBp)));
    return TaxBreakdown(net, gross.minus(net));
}

QList<Money> allocateMoney(Money amount, const QList<qint64>& ratios)
{
    using coreDetail::Int128;
    const bool anyNegative = std::any_of(ratios.begin(), ratios.end(), [](qint64 r) { return r < 0; });
    if (ratios.isEmpty() || anyNegative)
        throw InvalidArgument(QStringLiteral("ratios"),
                              QStringLiteral("boş olmayan, negatif olmayan oranlar"), ratiosText(ratios));
    // 128 bits: neither the sum of the ratios nor ratio x amount can overflow.
    const Int128 sum = std::accumulate(ratios.begin(), ratios.end(), Int128(0));
    if (sum == 0)
        throw InvalidArgument(QStringLiteral("ratios"), QStringLiteral("oran toplamı sıfır"),
                              ratiosText(ratios));

    const qsizetype count = ratios.size();
    std::vector<Int128> shares(count);
    std::vector<Int128> remainders(count);
    Int128 given = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const Int128 product = Int128(ratios[i]) * amount.amountMinor();
        // Division truncates toward zero, so with non-negative ratios no share overshoots: 100 by
        // 1 and 2 gives 33 and 66, remainders 1 and 2.
        shares[i] = product / sum;
        const Int128 remainder = product - shares[i] * sum;
        // The magnitude, so that negative amounts rank their remainders the same way.
        remainders[i] = remainder < 0 ? -remainder : remainder;
        given += shares[i];
    }
    Int128 leftover = Int128(amount.amountMinor()) - given;

    std::vector<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return remainders[a] > remainders[b]; });
    const int step = leftover < 0 ? -1 : 1;
    // When units are left over, they are fewer than the non-zero remainders, so one pass is enough
    // and a zero ratio gets nothing. For 100 by 1 and 2 the single unit goes to index 1: 33 and
    // 67.
    for (qsizetype k = 0; leftover != 0; k = (k + 1) % count) {
        shares[order[k]] += step;
        leftover -= step;
    }

    QList<Money> result;
    result.reserve(count);
    for (const Int128 share : shares)
        result.append(Money(coreDetail::narrow(share)));
    return result;
}
