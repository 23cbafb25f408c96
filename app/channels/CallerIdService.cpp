/*
 * Turns reported calls into stored rows and matches phones with known callers. Both ring and
 * recordIncomingCall go through recordCall, which folds repeated reports of a call into one row.
 * The live list and the takeaway start use the same static lookup on the connection they are
 * given. A call stays open until its handled_at is set, by a dismissal or by a started ticket.
 * Database work runs in lambdas passed to the database, while the alias memory is used only
 * outside them, before and after the transaction.
 */
#include "channels/CallerIdService.h"

#include "core/time/Clock.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/LiveQuery.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DeliveryContactsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/DeliveryContactRepository.h"
#include "pos/RefusableTransaction.h"
#include "pos/TicketOperations.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketTransaction.h"
#include "pos/TrimmedText.h"
#include "sync/SyncWriteContext.h"

#include <cstdlib>

namespace {

// Bounds the alias memory: remembering a 513th reported id drops the oldest one.
constexpr qsizetype aliasLimit = 512;

// Phones are compared by their normalized key, which the query cannot do, so the candidates are
// read and normalized here one by one. If several customers share a key, the one created first
// wins, with the id as tie-breaker. The IS NOT NULL condition is what allows the phone to be
// dereferenced.
std::optional<Customer> findCustomerByPhoneKey(Connection& connection,
                                               const AppDatabase& database,
                                               const QString& key)
{
    for (const Customer& customer : connection.select(
             database.customers(),
             u"WHERE deleted_at IS NULL AND is_active = 1 AND phone IS NOT NULL ORDER BY created_at, id")) {
        if (normalizePhoneKey(*customer.phone) == key)
            return customer;
    }
    return std::nullopt;
}

UserError notSignedIn()
{
    return {QStringLiteral("NOT_SIGNED_IN"), QStringLiteral("Adisyon açmak için giriş yapın"),
            QStringLiteral("Sign in to open a ticket")};
}

} // namespace

QList<IncomingCallEntry> visibleCalls(const QList<IncomingCallEntry>& newestFirst, qint64 nowMs)
{
    QList<IncomingCallEntry> shown;
    for (const IncomingCallEntry& entry : newestFirst) {
        if (shown.size() == CallerIdService::shownCalls)
            break;
        // A call received 179,999 ms ago is still shown, one received 180,000 ms ago is not. A
        // time ahead of nowMs gives a negative age and counts as recent.
        if (nowMs - entry.call.receivedAt < CallerIdService::recentCallMs)
            shown.append(entry);
    }
    return shown;
}

CallerIdService::CallerIdService(AppDatabase& database,
                                 SyncWriteContext& writer,
                                 std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_writer(writer)
    , m_clock(std::move(clock))
{
}

std::optional<CallerMatch> CallerIdService::lookupCaller(Connection& connection,
                                                         const AppDatabase& database,
                                                         const QString& phone)
{
    const QString key = normalizePhoneKey(phone);
    // The limit applies to the normalized key, not to the text as it was reported.
    if (key.size() < matchDigits)
        return std::nullopt;
    const std::optional<DeliveryContact> contact =
        DeliveryContactRepository::findByPhoneKey(connection, database, key);
    const std::optional<Customer> customer = findCustomerByPhoneKey(connection, database, key);
    if (!contact && !customer)
        return std::nullopt;
    CallerMatch match;
    // Merged field by field: the phone and the address prefer the contact, the name prefers the
    // customer. A contact without an address takes the customer's, and a customer id is set only
    // when a customer was found. At least one of the two exists here, which makes the dereferences
    // valid.
    match.phone = contact ? contact->phone : customer->phone.value_or(QString());
    match.name = customer ? std::optional<QString>(customer->name) : contact->name;
    match.address =
        contact && contact->address ? contact->address : (customer ? customer->address : std::nullopt);
    if (customer)
        match.customerId = customer->id;
    return match;
}

QCoro::Task<std::optional<CallerMatch>> CallerIdService::lookupCaller(QString phone)
{
    AppDatabase& database = m_database;
    std::function<std::optional<CallerMatch>(Connection&)> body = [&database, phone](Connection& connection) {
        return lookupCaller(connection, database, phone);
    };
    co_return co_await database.run(std::move(body));
}

QCoro::Task<QString> CallerIdService::recordIncomingCall(QString phone,
                                                         std::optional<QString> callId,
                                                         std::optional<qint64> atMs,
                                                         std::optional<QString> sourceName)
{
    // The caller is not asked for, so a report folded into a stored call needs no lookup for its
    // result.
    QCoro::Task<RecordedCall> recording =
        recordCall(std::move(phone), std::move(callId), atMs, std::move(sourceName), false);
    const RecordedCall recorded = co_await std::move(recording);
    co_return QString(recorded.id);
}

QCoro::Task<CallerIdService::RecordedCall> CallerIdService::recordCall(QString phone,
                                                                       std::optional<QString> callId,
                                                                       std::optional<qint64> atMs,
                                                                       std::optional<QString> sourceName,
                                                                       bool withCaller)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    const qint64 now = m_clock->nowMs();
    // With now at 1,000,000, a report of 999,000 keeps its time, while 1,000,500 or no time at all
    // becomes 1,000,000. A future time would keep the call on the screens longer than three
    // minutes.
    const qint64 at = atMs && *atMs <= now ? *atMs : now;
    // Read here and copied into the lambda, so the transaction body never touches m_aliases.
    const std::optional<QString> alias = callId && m_aliases.contains(*callId)
                                             ? std::optional<QString>(m_aliases.value(*callId))
                                             : std::nullopt;
    // Looks for the call in a fixed order: a remembered alias, a row with the reported id, then a
    // row with the same phone key close in time. Only when all three fail is a new row written.
    std::function<RecordedCall(Connection&)> record = [&database, &writer, phone, callId, at, sourceName,
                                                       alias, withCaller](Connection& connection) {
        const auto found = [&](const QString& id) {
            return RecordedCall{id, withCaller ? lookupCaller(connection, database, phone) : std::nullopt};
        };
        if (alias)
            return found(*alias);
        // Neither deleted nor handled rows are left out, so repeating the report of a dismissed
        // call finds that call and does not offer it again.
        if (callId && connection.selectOne(database.incomingCalls(), u"WHERE id = ?", {*callId}))
            return found(*callId);
        // Whichever report of a call comes first, the later one lands within the window of its
        // time, before or after it.
        const QString key = normalizePhoneKey(phone);
        // Both ends are included: a call stored at 100,000 takes in a report at 130,000 but not
        // one at 130,001. Handled calls count here too, and the earliest match wins.
        for (const IncomingCall& stored : connection.select(
                 database.incomingCalls(),
                 u"WHERE deleted_at IS NULL AND received_at BETWEEN ? AND ? ORDER BY received_at, id",
                 {at - sameCallWindowMs, at + sameCallWindowMs})) {
            if (normalizePhoneKey(stored.phone) == key)
                return found(stored.id);
        }
        // Needed for a new row even when the caller was not asked for, because the customer id is
        // stored with the call.
        const std::optional<CallerMatch> match = lookupCaller(connection, database, phone);
        IncomingCallsCompanion row;
        row.phone = phone.trimmed();
        row.customerId = match ? match->customerId : std::nullopt;
        row.receivedAt = at;
        row.sourceName = sourceName;
        // The reported id is passed on as the row's id, which is how the id check above finds a
        // repeated report. Without one, the id the writer returns is used.
        return RecordedCall{writer.recordUpsert(connection, database.incomingCalls(), row, callId), match};
    };
    RecordedCall recorded = co_await database.transaction(std::move(record));
    // Differs only when the report was folded into another call. If "b" arrives 10 s after "a"
    // from the same phone, "b" is remembered as "a", and a report of "b" minutes later still leads
    // to "a".
    if (callId && *callId != recorded.id)
        rememberAlias(*callId, recorded.id);
    co_return recorded;
}

void CallerIdService::rememberAlias(const QString& reportedId, const QString& storedId)
{
    // The hash and the queue must hold the same ids. Queueing an id twice would let its older
    // entry remove the alias too early.
    if (m_aliases.contains(reportedId))
        return;
    m_aliases.insert(reportedId, storedId);
    m_aliasOrder.enqueue(reportedId);
    while (m_aliasOrder.size() > aliasLimit)
        m_aliases.remove(m_aliasOrder.dequeue());
}

LiveQuery* CallerIdService::watchRecentCalls(QObject* receiver,
                                             std::function<void(const QList<IncomingCallEntry>&)> onList)
{
    AppDatabase& database = m_database;
    // Fixed once for the life of the watch, so later results can still hold calls that have since
    // grown older than three minutes; visibleCalls drops them by the current time.
    const qint64 cutoff = m_clock->nowMs() - recentCallMs;
    // Contacts and customers are watched as well because each entry carries its caller match,
    // which changes when either of them does.
    return database.watch(
        {database.incomingCalls(), database.deliveryContacts(), database.customers()},
        [&database, cutoff](Connection& connection) {
            QList<IncomingCallEntry> entries;
            for (const IncomingCall& call :
                 connection.select(database.incomingCalls(),
                                   u"WHERE deleted_at IS NULL AND handled_at IS NULL AND received_at >= ? "
                                   u"ORDER BY received_at DESC, id DESC",
                                   {cutoff}))
                entries.append({call, lookupCaller(connection, database, call.phone)});
            return entries;
        },
        receiver, std::move(onList));
}

QCoro::Task<void> CallerIdService::dismissIncomingCall(QString callId)
{
    IncomingCallsCompanion row;
    // This takes the call out of watchRecentCalls, whose query wants handled_at to be null. The
    // call is not marked deleted, so recordCall can still fold late reports into it.
    row.handledAt = m_clock->nowMs();
    co_await m_writer.recordUpsert(m_database.incomingCalls(), row, callId);
}

QCoro::Task<Result<QString>> CallerIdService::startTakeawayFromCall(QString callId,
                                                                    QString phone,
                                                                    QString name,
                                                                    QString address,
                                                                    std::optional<QString> userId)
{
    // Answered before the transaction starts, so a refusal here leaves nothing written.
    if (!userId)
        co_return Result<QString>(notSignedIn());
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    const qint64 now = m_clock->nowMs();
    std::function<QString(Connection&)> start = [&database, &writer, callId, phone, name, address, userId,
                                                 now](Connection& connection) {
        // The call may be absent. The ticket is opened all the same, and only the test tag and the
        // closing of the call are skipped.
        const std::optional<IncomingCall> call =
            connection.selectOne(database.incomingCalls(), u"WHERE id = ?", {callId});
        const std::optional<CallerMatch> match = lookupCaller(connection, database, phone);
        // Works on the same connection as the other writes, so the ticket, its details and the
        // closed call are committed or rolled back together.
        TicketTransaction tickets(connection, database, writer);
        const QString ticketId = tickets.openTicket(TicketType::takeaway, userId, 1, std::nullopt);
        const std::optional<QString> customerId = match ? match->customerId : std::nullopt;
        // The ticket is written a second time only if there is a test tag to carry over from the
        // call or a customer to set. A match from the delivery contacts alone has no customer id,
        // so it adds no customerSet event.
        if ((call && call->testTag) || customerId) {
            TicketsCompanion ticket;
            if (call && call->testTag)
                ticket.testTag = call->testTag;
            if (customerId)
                ticket.customerId = customerId;
            writer.recordUpsert(connection, database.tickets(), ticket, ticketId);
            if (customerId)
                tickets.addEvent(
                    ticketId, TicketEventType::customerSet, userId,
                    ValueMap{{QStringLiteral("customer"), SqlValue(match->name.value_or(QString()))}});
        }
        const std::optional<QString> givenName = trimmedOrNone(name);
        const std::optional<QString> givenAddress = trimmedOrNone(address);
        // Address and name fall back independently: a typed address with an empty name keeps the
        // address and takes the name from the match. With neither a text nor a match, none is
        // passed.
        writeDeliveryDetails(tickets, ticketId,
                             givenAddress ? givenAddress : (match ? match->address : std::nullopt),
                             givenName ? givenName : (match ? match->name : std::nullopt), phone, true);
        if (call) {
            // Links the call to its ticket and, through handled_at, removes it from the open
            // calls. The time was taken before the transaction began.
            IncomingCallsCompanion closed;
            closed.customerId = customerId;
            closed.ticketId = ticketId;
            closed.handledAt = now;
            writer.recordUpsert(connection, database.incomingCalls(), closed, callId);
        }
        return ticketId;
    };
    co_return co_await refusableTransaction<QString>(database, std::move(start));
}

QCoro::Task<std::optional<QString>> CallerIdService::ring(QString phone,
                                                          std::optional<QString> sourceName,
                                                          std::optional<QString> callId,
                                                          std::optional<qint64> atMs)
{
    // The caller is looked up in the recording's own transaction: one trip to the database.
    QCoro::Task<RecordedCall> recording =
        recordCall(std::move(phone), std::move(callId), atMs, std::move(sourceName), true);
    const RecordedCall recorded = co_await std::move(recording);
    // An unknown caller and a contact without a name get the same answer; the call has been
    // recorded in both cases.
    if (!recorded.match || !recorded.match->name)
        co_return std::nullopt;
    co_return std::optional<QString>(*recorded.match->name);
}
