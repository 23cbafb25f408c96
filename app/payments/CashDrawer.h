#pragma once

// What the cash drawer of a day should hold, in the store currency unless said otherwise.
#include "core/money/Money.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Currency code -> minor units of that currency, in the order the codes first appeared.
using ForeignAmounts = QList<std::pair<QString, Money>>;

struct CashDrawer
{
    Money opening;     // the day's opening floats
    Money sales;       // cash payments, foreign cash at its applied value
    Money collections; // account collections paid by a cash method
    Money cashIn;
    Money cashOut;
    std::optional<Money> counted;
    Money foreignStore;         // the store-currency value tendered in foreign notes
    ForeignAmounts foreignCash; // the foreign notes themselves

    // opening + sales + collections + in − foreign value − out.
    [[nodiscard]] Money expected() const;
    // counted − expected; none without a count.
    [[nodiscard]] std::optional<Money> difference() const;

    friend bool operator==(const CashDrawer&, const CashDrawer&) = default;
};

struct ForeignCashTaken
{
    ForeignAmounts perCurrency;
    Money storeValue;

    friend bool operator==(const ForeignCashTaken&, const ForeignCashTaken&) = default;
};
