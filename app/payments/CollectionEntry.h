#pragma once

// The amounts of a collection as typed into its lines.
#include "core/money/Money.h"

#include <QString>

#include <optional>

// A line's amount: empty text counts as 0; none for text that is not an amount or is below 0.
[[nodiscard]] std::optional<Money> collectLineAmount(const QString& text);
// The first line's text when the collection opens: what the customer owes, "870,40" (with the
// given decimal mark); empty when nothing is owed.
[[nodiscard]] QString initialCollectText(Money balance, QChar decimalMark);
