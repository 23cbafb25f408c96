#pragma once

// The refusals of payments, collections and the day's cash, with their stable codes and texts.
#include "core/errors/Result.h"
#include "core/money/Money.h"

namespace paymentErrors {

[[nodiscard]] UserError invalidAmount();
[[nodiscard]] UserError methodNotFound();
[[nodiscard]] UserError methodInactive();
// An account payment, or a collection paid "on account", which settles nothing.
[[nodiscard]] UserError methodNotAllowed();
[[nodiscard]] UserError nothingDue();
[[nodiscard]] UserError tenderAboveDue(Money due);
[[nodiscard]] UserError customerRequired();
// The checkout's refusal of an amount above what remains, for a method that gives no change.
[[nodiscard]] UserError aboveRemaining();
// Recording failed for a reason of the system, not of the input; nothing was written.
[[nodiscard]] UserError paymentFailed();
[[nodiscard]] UserError invalidForeignTender();
[[nodiscard]] UserError noteTooLong();
[[nodiscard]] UserError invalidCustomer();
[[nodiscard]] UserError invalidMovementType();
// The day is closed and numbered on the main register only.
[[nodiscard]] UserError closeOnMainRegisterOnly();
// No day is open and nothing was recorded since the last close.
[[nodiscard]] UserError noOpenDay();

} // namespace paymentErrors
