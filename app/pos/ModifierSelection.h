#pragma once

// How many options of a modifier group a line may carry. A "CHOICE" group takes exactly one
// option; a "REMOVE" group counts the ingredients taken out, at least its minimum; any other
// group ("ADD") at least its minimum and, when its maximum is above 0, at most that many. The
// options dialog and the ticket service both check a line against these rules.
#include "core/errors/Result.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/TicketTransaction.h"

#include <QList>

#include <optional>

class AppDatabase;
class Connection;

[[nodiscard]] int requiredMinimum(const ModifierGroup& group);
// None: no upper bound.
[[nodiscard]] std::optional<int> allowedMaximum(const ModifierGroup& group);

// The refusal of a selection that leaves a group below its minimum or above its maximum.
[[nodiscard]] UserError modifierSelectionError(const ModifierGroup& group);

// Inside the caller's transaction: the product's linked groups against the options chosen for
// one line; refuses (TicketRefusal) with the first group whose count is out of bounds.
void checkModifierSelection(Connection& connection,
                            const AppDatabase& database,
                            const Product& product,
                            const QList<ModifierChoice>& choices);
