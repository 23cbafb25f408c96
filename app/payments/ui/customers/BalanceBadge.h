#pragma once

// A customer's balance as the account screens show it: the amount without its sign, in the
// error colour when the customer owes (" Dr" / " B"), the success colour when the customer has
// credit (" Cr" / " A"), muted at zero; past the credit limit a chip "Credit limit exceeded"
// comes first. Keys: "balance-amount", "balance-side", "balance-over-limit".
#include "core/money/Money.h"
#include "shell/ui/TextStyle.h"

#include <QWidget>

#include <optional>

class BalanceBadge final : public QWidget
{
    Q_OBJECT

public:
    BalanceBadge(Money balance,
                 bool overLimit,
                 std::optional<TextStyle> style = std::nullopt,
                 QWidget* parent = nullptr);
};

// The Dr/Cr mark of a balance in the UI language; empty at zero.
[[nodiscard]] QString balanceSide(Money balance, bool turkish);
