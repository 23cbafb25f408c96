#pragma once

// The expense form in the side panel: a new expense or a stored one. Offers the usual types as
// chips, takes the amount, method, date and description; a new cash expense can be paid from the
// till, which books a cash out in the day and therefore asks the drawer's approval first, as a
// cash out does. An expense tied to such a movement keeps its amount and method.
#include "data/tables/ExpensesTable.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

struct FinanceServices;
class QWidget;

// "Kira", "Elektrik", "Su", "Doğalgaz", "Personel", "Malzeme", "Bakım", "Vergi", "Diğer".
[[nodiscard]] QStringList defaultExpenseCategories();

// True when saved. Nothing opens without a signed-in member.
// Keys: "expenseForm", "expense-category", "expense-type-<type>", "expense-amount",
// "expense-locked-note", "expense-method", "expense-date", "expense-description",
// "expense-from-cash", "expense-error", "expense-delete".
QCoro::Task<bool> showExpenseForm(QWidget* context,
                                  FinanceServices& services,
                                  std::optional<Expense> expense);
