#pragma once

// The ticket discount form's rules: a percentage above 0 and at most 100 ("," read as "."),
// stored in basis points rounded half away from zero (12,5 is 1250); or an amount above 0 and
// not above the ticket's subtotal. And the text the form opens with for an existing discount.
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/TicketDiscountsTable.h"

#include <QString>

#include <optional>
#include <variant>

enum class DiscountMode
{
    percent,
    amount,
};

struct DiscountValue
{
    std::optional<qint64> percentBp;
    std::optional<Money> amount;
};

// The value, or the field's error in both languages.
[[nodiscard]] std::variant<DiscountValue, UserError> parseDiscountInput(DiscountMode mode,
                                                                        const QString& text,
                                                                        Money subtotal);

// The ticket-level discount (none: the first live one without a line).
[[nodiscard]] DiscountMode discountModeOf(const std::optional<TicketDiscount>& existing);
// Empty without a discount; a percentage as whole units (1250 gives "12"); an amount in its
// plain form with a decimal comma ("10,50").
[[nodiscard]] QString discountValueText(const std::optional<TicketDiscount>& existing);
