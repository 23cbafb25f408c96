#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// Why a receiver refused a change: the code sent back in a push response and kept in
// `conflicts.reason`. Each refusal concerns that change alone; the rest of its batch applies.
enum class RejectReason
{
    unknownTable,      // not the SQL name of a replicated table
    clockDrift,        // its clock is more than 60000 ms ahead of the receiver's wall clock
    clockOverflow,     // its clock's counter is used up in the millisecond it would lead to
    clockMismatch,     // the row's own `hlc` is not the change's clock
    invalidValue,      // a value does not fit its column as declared, or a required one is missing
    wrongBranch,       // the row belongs to another branch than the receiver's
    forbiddenTable,    // a waiter device changed a table outside its allowed list
    unknownStatus,     // a ticket status (old or new) is not a ticket status code
    invalidTransition, // the ticket status change is not allowed
    ticketNotActive,   // a new payment for a ticket neither open nor waiting for its bill
    unauthorized,      // a relayed push from a device that may not push (checked by the hub)
    duplicateKey,      // a conflict only: a row of another id held the same unique key
    tooLarge,          // the change is larger than the main register takes for one change
};

template <> struct EnumInfo<RejectReason>
{
    static constexpr const char* typeName = "RejectReason";
    static constexpr std::array<EnumEntry<RejectReason>, 13> entries{{
        {RejectReason::unknownTable, "unknownTable", "UNKNOWN_TABLE"},
        {RejectReason::clockDrift, "clockDrift", "CLOCK_DRIFT"},
        {RejectReason::clockOverflow, "clockOverflow", "CLOCK_OVERFLOW"},
        {RejectReason::clockMismatch, "clockMismatch", "CLOCK_MISMATCH"},
        {RejectReason::invalidValue, "invalidValue", "INVALID_VALUE"},
        {RejectReason::wrongBranch, "wrongBranch", "WRONG_BRANCH"},
        {RejectReason::forbiddenTable, "forbiddenTable", "FORBIDDEN_TABLE"},
        {RejectReason::unknownStatus, "unknownStatus", "UNKNOWN_STATUS"},
        {RejectReason::invalidTransition, "invalidTransition", "INVALID_TRANSITION"},
        {RejectReason::ticketNotActive, "ticketNotActive", "TICKET_NOT_ACTIVE"},
        {RejectReason::unauthorized, "unauthorized", "UNAUTHORIZED"},
        {RejectReason::duplicateKey, "duplicateKey", "DUPLICATE_KEY"},
        {RejectReason::tooLarge, "tooLarge", "TOO_LARGE"},
    }};
};
