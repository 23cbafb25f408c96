#pragma once

// Amounts as the day's dialogs read them from a text field: the opening float, a cash movement,
// the counted cash.
#include "core/errors/Result.h"
#include "core/money/Money.h"

#include <QString>

#include <optional>

// The trimmed text as an amount; none when it is empty, holds anything but digits and the marks
// "." and ",", has no digit, or does not fit. A pasted "-5" or "12a" is none, not 5 or 12.
[[nodiscard]] std::optional<Money> tryParseMoneyField(const QString& text);

// Why the text is not an amount the field takes, or none. An empty text is refused only when
// `required`; an amount below 0, of 0 when `required`, or above the till's limit is refused.
[[nodiscard]] std::optional<UserError> moneyFieldError(const QString& text, bool required);
