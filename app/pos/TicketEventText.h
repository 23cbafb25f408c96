#pragma once

// A ticket's history in words: each stored event type with its payload as one sentence in the UI
// language ("Sent to kitchen (3 items)", "Table moved: M-01 → B-02"). A missing number reads 0, a
// missing text "—"; a type this build does not know reads as its stored code.
#include "core/money/MoneyFormatter.h"
#include "data/tables/TicketEventsTable.h"

#include <QString>

[[nodiscard]] QString describeTicketEvent(const TicketEvent& event,
                                          bool turkish,
                                          const MoneyFormatter& money);
