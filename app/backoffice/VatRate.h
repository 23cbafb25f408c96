#pragma once

#include <QList>
#include <QString>

// The VAT rates the editors offer, in basis points (%0, %1, %10, %20).
[[nodiscard]] const QList<qint64>& vatRateChoices();

// "%" and the percentage, with two decimals after "," only when needed: 1000 → "%10",
// 150 → "%1,50", 105 → "%1,05".
[[nodiscard]] QString formatVatRate(qint64 basisPoints);
