#pragma once

#include "core/money/Money.h"

#include <QString>

// The VAT split of one VAT-inclusive amount at one rate; net + tax is always the gross amount.
class TaxBreakdown
{
public:
    constexpr TaxBreakdown(Money net, Money tax)
        : m_net(net)
        , m_tax(tax)
    {
    }

    [[nodiscard]] constexpr Money net() const { return m_net; }
    [[nodiscard]] constexpr Money tax() const { return m_tax; }

    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("TaxBreakdown(net: %1, tax: %2)").arg(m_net.toString(), m_tax.toString());
    }

    friend constexpr bool operator==(const TaxBreakdown&, const TaxBreakdown&) = default;

private:
    Money m_net;
    Money m_tax;
};
