#pragma once

// The kitchen's view of ticket lines: each line a kitchen job carries is built here from the
// ticket's snapshot.
#include "core/money/Quantity.h"
#include "printing/KitchenItemPayload.h"

struct TicketItem;
struct TicketSnapshot;

// The payload of `line` with `quantity` (the stored quantity, or what a void takes off), its
// modifiers' names from the snapshot, and "cancelled" when it is printed as a cancellation.
[[nodiscard]] KitchenItemPayload kitchenItemPayload(const TicketSnapshot& snapshot,
                                                    const TicketItem& line,
                                                    Quantity quantity,
                                                    bool cancelled = false);
