#pragma once

// The working state of the item actions dialog for one line. An unsent line is edited: its whole
// quantity and its note; the quantity is written only when the user changed it, so a 0.4 or 1.5
// unit line keeps its amount when only the note is edited. A sent line is corrected: void,
// complimentary or waste, of at most the whole units left, with a reason (none needed for a
// complimentary correction).
#include "core/enums/TicketItemKind.h"
#include "core/money/Quantity.h"
#include "data/tables/TicketItemsTable.h"

#include <QString>

#include <optional>

struct TicketSnapshot;

class ItemActionsState
{
public:
    ItemActionsState(const TicketItem& line, const TicketSnapshot& snapshot);

    [[nodiscard]] const TicketItem& line() const { return m_line; }
    [[nodiscard]] bool unsent() const { return m_unsent; }
    [[nodiscard]] int remainingUnits() const { return m_remaining; }
    // A sent line with no whole unit left offers nothing.
    [[nodiscard]] bool hasActions() const { return m_unsent || m_remaining >= 1; }

    [[nodiscard]] int quantity() const { return m_quantity; }
    void setQuantity(int units);
    // The quantity to store for an unsent line: none unless the user changed it.
    [[nodiscard]] std::optional<Quantity> changedQuantity() const;

    [[nodiscard]] TicketItemKind kind() const { return m_kind; }
    void setKind(TicketItemKind kind) { m_kind = kind; }
    QString note;
    QString reason;
    // The reason field's error, none when it may be saved.
    [[nodiscard]] bool reasonMissing() const;

private:
    TicketItem m_line;
    bool m_unsent;
    int m_remaining;
    int m_initialQuantity;
    int m_quantity;
    TicketItemKind m_kind = TicketItemKind::voided;
};
