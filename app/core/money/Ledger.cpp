/*
 * Works out which charges of a customer account are still unpaid. Entries are put in ledger order
 * and split into charges and credits, explicit allocations reduce the charges they name, and the
 * credit left over is pooled and spent from the oldest charge on.
 */
#include "core/money/Ledger.h"

#include <algorithm>

OpenCharges computeOpenCharges(const QList<LedgerEntry>& entries, const QList<LedgerAllocation>& allocations)
{
    // A ledger read in its order (the usual case) is taken as it is.
    const QList<LedgerEntry> ordered =
        std::is_sorted(entries.begin(), entries.end(), ledgerBefore<LedgerEntry>) ? entries
                                                                                  : ledgerOrder(entries);
    OpenCharges open;
    QHash<QString, qsizetype> openIndex;
    openIndex.reserve(ordered.size());
    QList<const LedgerEntry*> credits;
    for (const LedgerEntry& entry : ordered) {
        if (entry.isDebit) {
            // The size before the append is the position the charge is about to take.
            openIndex.insert(entry.id, open.size());
            open.append({entry.id, entry.amount});
        } else {
            credits.append(&entry);
        }
    }
    // Only the allocations that name a known charge use up credit.
    QList<LedgerAllocation> applied;
    for (const LedgerAllocation& allocation : allocations) {
        const auto found = openIndex.constFind(allocation.debitTxnId);
        if (found == openIndex.constEnd())
            continue;
        Money& rest = open[*found].second;
        rest = rest.minus(allocation.amount);
        applied.append(allocation);
    }
    const QHash<QString, Money> used = allocatedByCredit(applied);
    Money unallocated = Money::zero;
    for (const LedgerEntry* credit : credits)
        unallocated = unallocated.plus(unallocatedCredit(credit->amount, used.value(credit->id)));

    for (auto& [id, rest] : open) {
        if (unallocated.amountMinor() <= 0)
            break;
        // Already settled; allocations larger than the charge can even leave it below 0.
        if (rest.amountMinor() <= 0)
            continue;
        // Charges of 100 and 50 with a credit of 120, of which 30 is allocated to the first: 70
        // and 50 are open and 90 is free. The first takes 70, the second 20, and 30 stays open.
        const Money portion = std::min(rest, unallocated);
        rest = rest.minus(portion);
        unallocated = unallocated.minus(portion);
    }
    OpenCharges result;
    for (const auto& charge : open) {
        if (charge.second.amountMinor() > 0)
            result.append(charge);
    }
    return result;
}
