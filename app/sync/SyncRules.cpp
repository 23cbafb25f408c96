/*
 * Decides whether a change pushed by a device is accepted, and gives the reason when it is not.
 * SyncRules::review finds the rule by the layout of the incoming values, applies the waiter
 * restriction, then runs the rule's check if it has one. A check sees the incoming values, the
 * local row and, through ChangeReview::read, other rows on the same connection. An empty result
 * means that the change passes.
 */
#include "sync/SyncRules.h"

#include "core/enums/TicketStatus.h"
#include "core/errors/FormatError.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "sync/ChangeRecord.h"

namespace {

// A ticket's status moves only along the transition table; a new ticket passes as it is.
std::optional<RejectReason> checkTicketTransition(const ChangeReview& review)
{
    const int status = TicketsTable::Meta::Idx::status;
    const QString to = review.requireText(status);
    const std::optional<QString> from = review.local() ? review.local()->text(status) : std::nullopt;
    // An unchanged status passes before its code is looked up, so an edit of other columns still
    // works on a ticket whose status code is unknown here.
    if (!from || *from == to)
        return std::nullopt;
    const std::optional<TicketStatus> fromStatus = enumByCodeOrNull<TicketStatus>(from);
    const std::optional<TicketStatus> toStatus = enumByCodeOrNull<TicketStatus>(to);
    if (!fromStatus || !toStatus)
        return RejectReason::unknownStatus;
    if (!isAllowedTicketTransition(*fromStatus, *toStatus))
        return RejectReason::invalidTransition;
    return std::nullopt;
}

// A new payment only for a ticket that is open or waiting for its bill, when the main register
// holds the ticket and knows its status; changes of existing payments pass.
std::optional<RejectReason> checkPaymentOnActiveTicket(const ChangeReview& review)
{
    if (review.local())
        return std::nullopt;
    const QString ticketId = review.requireText(PaymentsTable::Meta::Idx::ticketId);
    const std::optional<StoredRow> ticket = review.read(TicketsTable::Meta::layout(), ticketId);
    // A missing ticket and an unknown status code both give an empty status, and the payment then
    // passes. A known status other than the two below refuses it.
    const std::optional<TicketStatus> status = enumByCodeOrNull<TicketStatus>(
        ticket ? ticket->values().text(TicketsTable::Meta::Idx::status) : std::nullopt);
    if (status && *status != TicketStatus::open && *status != TicketStatus::billRequested)
        return RejectReason::ticketNotActive;
    return std::nullopt;
}

constexpr bool WaiterMayChange = true;

// The rule keeps the address of the table's layout, and that address is what add() and ruleFor()
// compare. A copy of the layout would match no rule.
template <typename Table> TableSyncRule rule(bool waiterMayChange, ChangeCheck check = nullptr)
{
    return TableSyncRule{&Table::Meta::layout(), waiterMayChange, check};
}

} // namespace

QString ChangeReview::requireText(int column) const
{
    const std::optional<QString> text = m_incoming.text(column);
    // The error names the place as table.column, using the table name the change itself carries.
    if (!text)
        throw FormatError(QStringLiteral("Eksik metin alanı"),
                          m_change.table + QLatin1Char('.') + m_incoming.layout().sqlNames[column]);
    return *text;
}

std::optional<StoredRow> ChangeReview::read(const TableLayout& table, const QString& key) const
{
    return StoredRow::read(m_connection, table, key);
}

SyncRules SyncRules::standard()
{
    SyncRules rules;
    for (const TableSyncRule& standardRule : {
             rule<TicketsTable>(WaiterMayChange, checkTicketTransition),
             rule<TicketItemsTable>(WaiterMayChange),
             rule<TicketItemModifiersTable>(WaiterMayChange),
             rule<TicketDiscountsTable>(WaiterMayChange),
             rule<TicketEventsTable>(WaiterMayChange),
             rule<PaymentsTable>(WaiterMayChange, checkPaymentOnActiveTicket),
             rule<PaymentItemAllocationsTable>(WaiterMayChange),
             rule<AccountTransactionsTable>(WaiterMayChange),
             rule<ReservationsTable>(WaiterMayChange),
             rule<AuditLogsTable>(WaiterMayChange),
         })
        rules.add(standardRule);
    return rules;
}

void SyncRules::add(const TableSyncRule& rule)
{
    // Replacing in place keeps one rule per table, so the first match in ruleFor() is the only
    // one.
    for (TableSyncRule& existing : m_rules) {
        if (existing.table == rule.table) {
            existing = rule;
            return;
        }
    }
    m_rules.append(rule);
}

const TableSyncRule* SyncRules::ruleFor(const TableLayout& table) const
{
    for (const TableSyncRule& rule : m_rules) {
        if (rule.table == &table)
            return &rule;
    }
    return nullptr;
}

std::optional<RejectReason> SyncRules::review(const ChangeReview& review, DeviceMode sender) const
{
    const TableSyncRule* rule = ruleFor(review.incoming().layout());
    // A table without a rule is refused for a waiter here, but passes at the end for other
    // senders. The table's check runs for every sender mode once this test is passed.
    if (sender == DeviceMode::waiter && !(rule && rule->waiterMayChange))
        return RejectReason::forbiddenTable;
    if (rule && rule->check)
        return rule->check(review);
    return std::nullopt;
}
