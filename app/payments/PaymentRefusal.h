#pragma once

// The refusals of payments, collections and the day's cash with their stored codes, and the
// field of the day's forms each one shows at.
#include "core/enums/EnumCodes.h"
#include "core/errors/RefusalCode.h"

#include <array>

enum class PaymentRefusal
{
    required, // a required amount left blank
    invalidAmount,
    amountTooLarge,
    methodNotFound,
    methodInactive,
    methodNotAllowed, // an account payment, or a collection paid "on account"
    nothingDue,
    tenderAboveDue, // a non-cash payment above what is due
    customerRequired,
    aboveRemaining,
    paymentFailed, // nothing was written, for a reason of the system
    invalidForeignTender,
    noteTooLong,
    invalidCustomer,
    invalidMovementType,
    closeOnMainRegisterOnly,
    noOpenDay, // no day open and nothing recorded since the last close
};

template <> struct EnumInfo<PaymentRefusal>
{
    static constexpr const char* typeName = "PaymentRefusal";
    static constexpr std::array<EnumEntry<PaymentRefusal>, 17> entries{{
        {PaymentRefusal::required, "required", "REQUIRED"},
        {PaymentRefusal::invalidAmount, "invalidAmount", "INVALID_AMOUNT"},
        {PaymentRefusal::amountTooLarge, "amountTooLarge", "AMOUNT_TOO_LARGE"},
        {PaymentRefusal::methodNotFound, "methodNotFound", "METHOD_NOT_FOUND"},
        {PaymentRefusal::methodInactive, "methodInactive", "METHOD_INACTIVE"},
        {PaymentRefusal::methodNotAllowed, "methodNotAllowed", "METHOD_NOT_ALLOWED"},
        {PaymentRefusal::nothingDue, "nothingDue", "NOTHING_DUE"},
        {PaymentRefusal::tenderAboveDue, "tenderAboveDue", "TENDER_ABOVE_DUE"},
        {PaymentRefusal::customerRequired, "customerRequired", "CUSTOMER_REQUIRED"},
        {PaymentRefusal::aboveRemaining, "aboveRemaining", "ABOVE_REMAINING"},
        {PaymentRefusal::paymentFailed, "paymentFailed", "PAYMENT_FAILED"},
        {PaymentRefusal::invalidForeignTender, "invalidForeignTender", "INVALID_FOREIGN_TENDER"},
        {PaymentRefusal::noteTooLong, "noteTooLong", "NOTE_TOO_LONG"},
        {PaymentRefusal::invalidCustomer, "invalidCustomer", "INVALID_CUSTOMER"},
        {PaymentRefusal::invalidMovementType, "invalidMovementType", "INVALID_MOVEMENT_TYPE"},
        {PaymentRefusal::closeOnMainRegisterOnly, "closeOnMainRegisterOnly", "CLOSE_ON_MAIN_REGISTER"},
        {PaymentRefusal::noOpenDay, "noOpenDay", "NO_OPEN_DAY"},
    }};
};

// The fields of the cash-movement form.
enum class CashMovementField
{
    amount,
    reason,
};

// Where a refused cash movement shows: a note too long at the reason, anything else at the amount.
[[nodiscard]] CashMovementField cashMovementFieldOf(const UserError& refusal);

// Whether a refused close stays refused while its panel is open (only the main register closes
// days), so that the counted cash keeps showing it.
[[nodiscard]] bool closeRefusalLasts(const UserError& refusal);
