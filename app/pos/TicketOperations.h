#pragma once

// Ticket operations as steps inside a transaction the caller runs, for services that build a
// ticket together with rows of their own (online orders open, fill and void their tickets in the
// same transaction as the order). A refusal is thrown as TicketRefusal and rolls everything back.
#include "core/enums/TicketItemKind.h"
#include "core/money/Money.h"
#include "core/money/Quantity.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"

#include <QList>
#include <QString>

#include <optional>

class TicketTransaction;
struct ModifierChoice;

// A menu line with its modifiers (checked by the caller), priced from the stored product.
QString addCartItem(TicketTransaction& t,
                    const std::optional<ProductPortion>& portion,
                    const Product& product,
                    const QString& ticketId,
                    const std::optional<QString>& userId,
                    const std::optional<QString>& note,
                    Quantity quantity,
                    const QList<ModifierChoice>& modifiers);
// Marks the unsent lines sent and queues their kitchen jobs; returns how many were sent.
int sendToKitchen(TicketTransaction& t, const QString& ticketId, const std::optional<QString>& userId);

QString addExternalItem(TicketTransaction& t,
                        const QString& ticketId,
                        const QString& productId,
                        const QString& name,
                        Quantity quantity,
                        Money unitPrice,
                        const std::optional<QString>& userId,
                        std::optional<qint64> vatRateBp,
                        const std::optional<QString>& note);
void correctItem(TicketTransaction& t,
                 const QString& itemId,
                 TicketItemKind kind,
                 Quantity quantity,
                 const std::optional<QString>& reason,
                 const std::optional<QString>& userId,
                 bool printCancellation,
                 const std::optional<QString>& approvedBy);
// Replaces the ticket-level discount; neither amount nor percent removes it.
void setTicketDiscount(TicketTransaction& t,
                       const QString& ticketId,
                       std::optional<Money> amount,
                       const std::optional<QString>& reason,
                       const std::optional<QString>& userId,
                       std::optional<qint64> percentBp,
                       const std::optional<QString>& approvedBy);
// The delivery name, phone and address, trimmed and bounded; with `saveContact` also the phone book.
void writeDeliveryDetails(TicketTransaction& t,
                          const QString& ticketId,
                          const std::optional<QString>& address,
                          const std::optional<QString>& name,
                          const std::optional<QString>& phone,
                          bool saveContact);
