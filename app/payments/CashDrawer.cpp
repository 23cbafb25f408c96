/*
 * Works out the cash a day should hold and the count's gap to it, negative when short.
 */
#include "payments/CashDrawer.h"

Money CashDrawer::expected() const
{
    return opening.plus(sales).plus(collections).plus(cashIn).minus(foreignStore).minus(cashOut);
}

std::optional<Money> CashDrawer::difference() const
{
    if (!counted)
        return std::nullopt;
    return counted->minus(expected());
}
