/*
 * Sorts refusals for the day's forms by their code, not their text; a code without an entry falls
 * back to the amount field.
 */
#include "payments/PaymentRefusal.h"

CashMovementField cashMovementFieldOf(const UserError& refusal)
{
    return fieldOfRefusal<PaymentRefusal, CashMovementField>(
               refusal, {{PaymentRefusal::noteTooLong, CashMovementField::reason}})
        .value_or(CashMovementField::amount);
}

bool closeRefusalLasts(const UserError& refusal)
{
    return isRefusal(refusal, PaymentRefusal::closeOnMainRegisterOnly);
}
