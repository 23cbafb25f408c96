#pragma once

#include "core/enums/EnumCodes.h"
#include "core/money/Money.h"

#include <array>
#include <optional>

// The life of a ticket; stored in `tickets.status`.
enum class TicketStatus
{
    open,
    billRequested,
    paid,
    closed,
    cancelled,
    merged
};

template <> struct EnumInfo<TicketStatus>
{
    static constexpr const char* typeName = "TicketStatus";
    static constexpr std::array<EnumEntry<TicketStatus>, 6> entries{{
        {TicketStatus::open, "open", "OPEN"},
        {TicketStatus::billRequested, "billRequested", "BILL_REQUESTED"},
        {TicketStatus::paid, "paid", "PAID"},
        {TicketStatus::closed, "closed", "CLOSED"},
        {TicketStatus::cancelled, "cancelled", "CANCELLED"},
        {TicketStatus::merged, "merged", "MERGED"},
    }};
};

// The fixed transition table. No status may change to itself; cancelled and merged are final,
// a closed ticket may only be reopened.
[[nodiscard]] constexpr bool isAllowedTicketTransition(TicketStatus from, TicketStatus to)
{
    using S = TicketStatus;
    switch (from) {
    case S::open:
        return to == S::billRequested || to == S::closed || to == S::cancelled || to == S::merged;
    case S::billRequested:
        return to == S::open || to == S::closed || to == S::cancelled || to == S::merged;
    case S::paid:
        return to == S::closed;
    case S::closed:
        return to == S::open;
    case S::cancelled:
    case S::merged:
        return false;
    }
    return false;
}

// `to` when the ticket may make the change now: a close needs nothing left to pay, a cancel an
// empty and unpaid ticket. Otherwise none.
[[nodiscard]] inline std::optional<TicketStatus> ticketTransitionTarget(TicketStatus from,
                                                                        TicketStatus to,
                                                                        Money paidTotal,
                                                                        Money remainingDue,
                                                                        Money subtotal)
{
    if (!isAllowedTicketTransition(from, to))
        return std::nullopt;
    if (to == TicketStatus::closed && !remainingDue.isZero())
        return std::nullopt;
    if (to == TicketStatus::cancelled && (!paidTotal.isZero() || !subtotal.isZero()))
        return std::nullopt;
    return to;
}
