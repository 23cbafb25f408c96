#pragma once

// Customer-account ledger helpers, written against the row fields they read (`createdAt`, `id`,
// `amount`, `creditTxnId`) so they serve the account rows without depending on them.
#include "core/money/Money.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

// Whether `a` comes before `b` in the ledger: by `createdAt`, then by `id` in text order.
template <typename Entry> [[nodiscard]] bool ledgerBefore(const Entry& a, const Entry& b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id < b.id;
}

// Entries by `createdAt` ascending, then by `id` in text order.
template <typename Entry> [[nodiscard]] QList<Entry> ledgerOrder(QList<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), ledgerBefore<Entry>);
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

// One account transaction as the open-charges rule sees it.
struct LedgerEntry
{
    QString id;
    bool isDebit = false; // a charge; every other type is a credit
    Money amount;
    qint64 createdAt = 0;

    friend bool operator==(const LedgerEntry&, const LedgerEntry&) = default;
};

// The part of a credit that settles a given charge.
struct LedgerAllocation
{
    QString creditTxnId;
    QString debitTxnId;
    Money amount;

    friend bool operator==(const LedgerAllocation&, const LedgerAllocation&) = default;
};

// Charge id with its unpaid amount, oldest charge first.
using OpenCharges = QList<std::pair<QString, Money>>;

// The charges still unpaid: explicit allocations first (those naming an unknown charge are
// ignored), then the credit left unallocated settles the oldest charges. Only charges with more
// than 0 open appear.
[[nodiscard]] OpenCharges computeOpenCharges(const QList<LedgerEntry>& entries,
                                             const QList<LedgerAllocation>& allocations);
