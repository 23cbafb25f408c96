/*
 * Works out the amount the dialog starts with and limits what may be set, by whether the line's
 * kitchen status is NEW. The constructor fixes that mode, the whole units left and the starting
 * amount that changedQuantity compares against.
 */
#include "pos/ItemActionsState.h"

#include "pos/TicketLimits.h"
#include "pos/TicketSnapshot.h"

ItemActionsState::ItemActionsState(const TicketItem& line, const TicketSnapshot& snapshot)
    : note(line.note.value_or(QString()))
    , m_line(line)
    , m_unsent(line.kitchenStatus == QLatin1String("NEW"))
    , m_remaining(static_cast<int>(snapshot.effectiveQuantity(line).milli() / 1000))
{
    if (m_unsent) {
        // Shown rounded half away from zero into 1..999; stored only when changed.
        const qint64 rounded = (line.quantity + 500) / 1000;
        // 0.4 units (400) round to 0 and are lifted to 1; 1.5 (1500) show as 2.
        m_initialQuantity = static_cast<int>(std::clamp<qint64>(rounded, 1, 999));
    } else {
        m_initialQuantity = m_remaining >= 1 ? 1 : 0;
    }
    m_quantity = m_initialQuantity;
}

void ItemActionsState::setQuantity(int units)
{
    const int most = m_unsent ? static_cast<int>(maxLineQuantity.milli() / 1000) : m_remaining;
    // std::clamp needs an upper bound not below the lower one, hence at least 1 even with nothing
    // left.
    m_quantity = std::clamp(units, 1, std::max(most, 1));
}

std::optional<Quantity> ItemActionsState::changedQuantity() const
{
    // Going from 2 to 3 and back to 2 also stores nothing.
    if (!m_unsent || m_quantity == m_initialQuantity)
        return std::nullopt;
    return Quantity::fromUnits(m_quantity);
}

bool ItemActionsState::reasonMissing() const
{
    return !m_unsent && m_kind != TicketItemKind::gift && reason.trimmed().isEmpty();
}
