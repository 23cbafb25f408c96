#pragma once

#include "core/money/Quantity.h"

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <functional>

// An exact amount in hundredths of the currency unit (12.50 is 1250). There is deliberately no
// negation, no multiplication by a plain integer and no division: shares come from allocateMoney,
// price times quantity from timesQuantity. Results that leave the 64-bit range throw
// std::overflow_error instead of wrapping.
class Money
{
public:
    static const Money zero;

    constexpr Money() = default;
    constexpr explicit Money(qint64 amountMinor)
        : m_amountMinor(amountMinor)
    {
    }

    [[nodiscard]] constexpr qint64 amountMinor() const { return m_amountMinor; }

    [[nodiscard]] Money plus(Money other) const;
    [[nodiscard]] Money minus(Money other) const;
    [[nodiscard]] Money abs() const;
    [[nodiscard]] constexpr int compareTo(Money other) const
    {
        return m_amountMinor < other.m_amountMinor ? -1 : (m_amountMinor > other.m_amountMinor ? 1 : 0);
    }
    // amountMinor x milli / 1000, rounded half away from zero.
    [[nodiscard]] Money timesQuantity(Quantity quantity) const;

    // "-0.05", "12.50", "25000.00": no grouping, no symbol; screens format through MoneyFormatter.
    [[nodiscard]] QString toString() const;

    [[nodiscard]] constexpr bool isZero() const { return m_amountMinor == 0; }

    friend Money operator+(Money a, Money b) { return a.plus(b); }
    friend Money operator-(Money a, Money b) { return a.minus(b); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    qint64 m_amountMinor = 0;
};

inline constexpr Money Money::zero{0};

inline size_t qHash(Money money, size_t seed = 0) noexcept { return qHash(money.amountMinor(), seed); }

template <> struct std::hash<Money>
{
    size_t operator()(Money money) const noexcept { return std::hash<qint64>()(money.amountMinor()); }
};
