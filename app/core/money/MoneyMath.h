#pragma once

// The arithmetic on money that needs more than one value: sums, VAT splits and shares.
#include "core/money/Money.h"
#include "core/money/TaxBreakdown.h"

#include <QList>
#include <QtGlobal>

// Money::zero for an empty list.
[[nodiscard]] Money sumMoney(const QList<Money>& amounts);

// amount x numerator / denominator, rounded half away from zero, computed on 128 bits so that the
// product cannot overflow (a share of a line, a percentage of an amount). A denominator of 0
// throws std::domain_error; a result beyond 64 bits std::overflow_error.
[[nodiscard]] Money mulDivMoney(Money amount, qint64 numerator, qint64 denominator);

// Splits a VAT-inclusive amount at a rate in basis points (1000 is 10 %); rate 0 keeps the gross
// amount as net.
[[nodiscard]] TaxBreakdown splitVat(Money gross, qint64 rateBp);

// Shares of `amount` by non-negative integer weights, largest remainder first, ties to the lower
// index; the shares always sum to the amount. An empty list or a negative ratio throws
// InvalidArgument("ratios", "boş olmayan, negatif olmayan oranlar"), ratios summing to 0 throw
// InvalidArgument("ratios", "oran toplamı sıfır").
[[nodiscard]] QList<Money> allocateMoney(Money amount, const QList<qint64>& ratios);
