#pragma once

// Customer-account ledger helpers, written against the row fields they read (`createdAt`, `id`,
// `amount`, `creditTxnId`) so they serve the account rows without depending on them.
#include "core/money/Money.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>

// Entries by `createdAt` ascending, then by `id` in text order.
template <typename Entry> [[nodiscard]] QList<Entry> ledgerOrder(QList<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id < b.id;
    });
    return entries;
}

// The sum of the explicit allocations drawn from each credit entry, keyed by the credit's id.
template <typename Allocation>
[[nodiscard]] QHash<QString, Money> allocatedByCredit(const QList<Allocation>& allocations)
{
    QHash<QString, Money> sums;
    for (const Allocation& allocation : allocations) {
        auto it = sums.find(allocation.creditTxnId);
        if (it == sums.end())
            sums.insert(allocation.creditTxnId, Money(allocation.amount));
        else
            *it = it->plus(Money(allocation.amount));
    }
    return sums;
}

// The part of a credit that its allocations have not used; never below 0.
[[nodiscard]] inline Money unallocatedCredit(Money creditAmount, Money allocated)
{
    const Money rest = creditAmount.minus(allocated);
    return rest.amountMinor() < 0 ? Money::zero : rest;
}
