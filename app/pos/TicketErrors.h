#pragma once

// The refusals of the ticket and floor operations, with their stable codes and texts.
#include "core/errors/Result.h"
#include "core/money/Quantity.h"

#include <QString>

namespace ticketErrors {

[[nodiscard]] UserError ticketNotFound();
[[nodiscard]] UserError ticketNotActive();
[[nodiscard]] UserError itemNotFound();
[[nodiscard]] UserError invalidQuantity();
[[nodiscard]] UserError productNotFound();
[[nodiscard]] UserError portionNotFound();
[[nodiscard]] UserError modifierNotFound();
[[nodiscard]] UserError invalidPrice();
[[nodiscard]] UserError invalidDiscount();
[[nodiscard]] UserError invalidVatRate();
[[nodiscard]] UserError invalidGuestCount();
[[nodiscard]] UserError invalidSelection();
[[nodiscard]] UserError nothingToMove();
[[nodiscard]] UserError correctionRange(Quantity remaining);
[[nodiscard]] UserError itemAlreadySent();
[[nodiscard]] UserError ticketHasPayments();
// A correction, discount or merge would leave the ticket paid above what it is worth.
[[nodiscard]] UserError paidAboveTotal();
// A text longer than its bound (TicketLimits.h).
[[nodiscard]] UserError nameTooLong();
[[nodiscard]] UserError noteTooLong(qsizetype limit);
[[nodiscard]] UserError reasonTooLong();
[[nodiscard]] UserError deliveryDetailsTooLong();
[[nodiscard]] UserError sameTable();
[[nodiscard]] UserError tableNotFound();
[[nodiscard]] UserError sectionNotFound();
[[nodiscard]] UserError customerNotFound();
[[nodiscard]] UserError tableHasActiveTicket();
// Section and table names: required, at most `maxFloorNameLength`, unique (a table's within its
// section), compared trimmed and case-blind.
[[nodiscard]] UserError floorNameRequired();
[[nodiscard]] UserError floorNameTooLong();
[[nodiscard]] UserError duplicateSectionName();
[[nodiscard]] UserError duplicateTableName(const QString& name);
[[nodiscard]] UserError invalidSeats();
[[nodiscard]] UserError bulkCountTooHigh();
[[nodiscard]] UserError sectionHasActiveTicket();
// Another device holds the ticket-edit lock; `holderName` is "—" when unknown.
[[nodiscard]] UserError ticketLocked(const QString& holderName);

} // namespace ticketErrors
