#pragma once

// Small steps shared by the files that hold the ticket operations.
#include "core/enums/KitchenStatus.h"
#include "core/enums/TicketItemKind.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/TicketRefusal.h"

#include <QString>

#include <optional>

namespace posDetail {

using ::refuse;

inline SqlValue textOrNull(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

// Refuses a text above its bound; no text passes.
inline void requireLength(const std::optional<QString>& text, qsizetype limit, const UserError& tooLong)
{
    if (text && text->size() > limit)
        refuse(tooLong);
}

inline bool isKind(const TicketItem& line, TicketItemKind kind) { return line.kind == enumCode(kind); }

inline bool isUnsent(const TicketItem& line) { return line.kitchenStatus == enumCode(KitchenStatus::unsent); }

// A new line on `ticketId` for the same product, portion, names, price and VAT rate as `line`.
inline TicketItemsCompanion sameProductLine(const TicketItem& line, const QString& ticketId)
{
    TicketItemsCompanion copy;
    copy.ticketId = ticketId;
    copy.productId = line.productId;
    copy.portionId = line.portionId;
    copy.productNameSnapshot = line.productNameSnapshot;
    copy.portionNameSnapshot = line.portionNameSnapshot;
    copy.unitPrice = line.unitPrice;
    copy.kdvRateBp = line.kdvRateBp;
    return copy;
}

} // namespace posDetail
