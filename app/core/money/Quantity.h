/*
 * Gives a count its own value type, so that it does not mix with plain integers by accident. The
 * operators forward to the named methods and share their overflow behaviour, while comparisons
 * work on the stored integer. Both hash forms use that same integer, so equal quantities hash
 * alike in Qt and standard containers.
 */
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <functional>

// An exact count in thousandths of a unit (1.5 is 1500). Sums that leave the 64-bit range throw
// std::overflow_error.
class Quantity
{
public:
    // Only declared here, since the class is still incomplete; the constexpr definition follows
    // the class.
    static const Quantity zero;

    constexpr Quantity() = default;
    // Takes thousandths, not units: Quantity(2) is 0.002, while fromUnits(2) is 2.
    constexpr explicit Quantity(qint64 milli)
        : m_milli(milli)
    {
    }

    // n whole units.
    [[nodiscard]] static Quantity fromUnits(qint64 units);

    [[nodiscard]] constexpr qint64 milli() const { return m_milli; }

    [[nodiscard]] Quantity plus(Quantity other) const;
    [[nodiscard]] Quantity minus(Quantity other) const;
    [[nodiscard]] constexpr int compareTo(Quantity other) const
    {
        return m_milli < other.m_milli ? -1 : (m_milli > other.m_milli ? 1 : 0);
    }

    // "2", "1.5", "1.005", "-0.25": whole units without a fraction, otherwise no trailing zeros.
    [[nodiscard]] QString toString() const;

    friend Quantity operator+(Quantity a, Quantity b) { return a.plus(b); }
    friend Quantity operator-(Quantity a, Quantity b) { return a.minus(b); }
    friend constexpr bool operator==(Quantity a, Quantity b) = default;
    friend constexpr std::strong_ordering operator<=>(Quantity a, Quantity b) = default;

private:
    qint64 m_milli = 0;
};

inline constexpr Quantity Quantity::zero{0};

inline size_t qHash(Quantity quantity, size_t seed = 0) noexcept { return qHash(quantity.milli(), seed); }

template <> struct std::hash<Quantity>
{
    size_t operator()(Quantity quantity) const noexcept { return std::hash<qint64>()(quantity.milli()); }
};
