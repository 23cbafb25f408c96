/*
 * Stores orders pulled from the cloud, lets staff act on them, and turns accepted ones into till
 * tickets that are later paid or cancelled. The helpers in the anonymous namespace work on an open
 * Connection, and the coroutines run them inside a transaction, so that an order row, its ticket
 * and its queued action are committed together. Order rows go through the SyncWriteContext, while
 * the action queue and the page cursor are written directly on the connection. A queued action
 * also protects the local status: until it leaves the queue, a pulled page does not overwrite what
 * staff chose. Sending lines to the kitchen is a separate step after the commit.
 */
#include "channels/OnlineOrderRepository.h"

#include "core/enums/EnumCodes.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/ResultRow.h"
#include "data/tables/OnlineOrdersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/SyncCursorsTable.h"
#include "data/tables/TicketsTable.h"
#include "payments/PaymentService.h"
#include "pos/RefusableTransaction.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "sync/SyncWriteContext.h"

#include <QJsonDocument>

namespace {

// Key of the cursor row in the sync cursors table. Reading and writing must use the same value, or
// cursor() would find no row and the pull would start again from 0.
const QString cursorPeer = QStringLiteral("ONLINE");

QString jsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Absent text, text that does not parse and JSON that is not an object all give nullopt, so a
// caller needs just one fallback.
std::optional<QJsonObject> jsonObject(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

// Looks up by id alone, so a soft-deleted row is returned as well. Callers that must not act on a
// deleted order have to test deletedAt themselves.
std::optional<OnlineOrder> storedOrder(Connection& connection, const AppDatabase& database, const QString& id)
{
    return connection.selectOne(database.onlineOrders(), u"WHERE id = ?", {id});
}

// Writes the order's columns; `ticketId` only when given, so an update never clears it.
void upsertOrder(Connection& connection,
                 const AppDatabase& database,
                 SyncWriteContext& writer,
                 const OnlineOrderMessage& order,
                 std::optional<qint64> receivedAt,
                 const std::optional<QString>& ticketId = std::nullopt)
{
    OnlineOrdersCompanion row;
    row.backendOrderId = order.id();
    row.platform = order.platform();
    row.externalCode = order.externalId();
    row.status = order.status();
    row.customerName = order.customerName();
    row.address = order.customerAddress();
    row.phoneMasked = order.customerPhone();
    row.paymentType = order.paymentType();
    row.total = order.total();
    // The whole payload is kept beside the columns. storePage reads status, prepMinutes and
    // rejectReason back from this JSON when it has to defend a local change, so the JSON and the
    // status column must be written together.
    row.unifiedPayloadJson = jsonText(order.payload());
    if (ticketId)
        row.ticketId = ticketId;
    // Callers pass the stored time for an order already known, so that it keeps its place in the
    // list sorted by received_at. For a first sighting the platform's placing time is used, and
    // the local clock if that is missing.
    row.receivedAt = receivedAt ? *receivedAt : order.placedAt().value_or(writer.clock()->nowMs());
    row.testTag = order.isTest() ? std::optional<QString>(QString::fromLatin1(OnlineOrderRepository::testTag))
                                 : std::nullopt;
    writer.recordUpsert(connection, database.onlineOrders(), row, order.id());
}

// Must run in the transaction that changes the order, so that neither is stored without the other.
// The status is not set here, and the queue's readers look for 'PENDING', so the row depends on
// that being the column's default. createdAt decides the sending order.
void queueAction(Connection& connection,
                 const AppDatabase& database,
                 qint64 now,
                 const QString& orderId,
                 const QString& action,
                 const QJsonObject& body)
{
    PendingOrderActionsCompanion row;
    row.id = newId();
    row.onlineOrderId = orderId;
    row.action = action;
    row.payloadJson = jsonText(body);
    row.createdAt = now;
    connection.insert(database.pendingOrderActions(), row);
}

// Thrown from within a transaction body, so nothing after the call is written. Being noreturn, it
// lets callers dereference the order row directly after their check.
[[noreturn]] void refuseChanged()
{
    throw TicketRefusal(UserError{QStringLiteral("ORDER_CHANGED"),
                                  QStringLiteral("Sipariş bu arada değişti; listeye yeniden bakın."),
                                  QStringLiteral("The order changed meanwhile; look at the list again.")});
}

// The stored order (or none) moved to `status` with the body's figures, and the action queued.
void applyAction(Connection& connection,
                 const AppDatabase& database,
                 SyncWriteContext& writer,
                 const QString& orderId,
                 const QString& status,
                 const QJsonObject& body,
                 const std::optional<QString>& ticketId)
{
    // Read inside the transaction, because the screen that asked may be showing an older state of
    // the order.
    const std::optional<OnlineOrder> row = storedOrder(connection, database, orderId);
    if (!row || row->deletedAt)
        refuseChanged();
    const OnlineOrderMessage stored = OnlineOrderMessage::fromRow(*row);
    // Two conditions have to hold: the target status has an action word the cloud understands, and
    // it is among the next steps from the stored status, which differ for pickup orders. A
    // repeated tap is thus judged against the status the first one left behind.
    const std::optional<QString> action = actionWordFor(status);
    if (!action || !nextOrderStatuses(stored.status(), stored.isPickup()).contains(status))
        refuseChanged();
    // The request body uses the cloud's key names and the stored payload its own, so the figures
    // are translated. A body of prep_minutes 20 becomes a patch with the new status and
    // prepMinutes 20. A missing or null figure is left out of the patch, so this step does not
    // overwrite the stored one.
    QJsonObject patch{{QStringLiteral("status"), status}};
    if (body.contains(QStringLiteral("prep_minutes")) && !body.value(QStringLiteral("prep_minutes")).isNull())
        patch.insert(QStringLiteral("prepMinutes"), body.value(QStringLiteral("prep_minutes")));
    if (body.contains(QStringLiteral("reason_code")) && !body.value(QStringLiteral("reason_code")).isNull())
        patch.insert(QStringLiteral("rejectReason"), body.value(QStringLiteral("reason_code")));
    upsertOrder(connection, database, writer, stored.withPatch(patch), row->receivedAt, ticketId);
    // The body is queued as it came, in the cloud's key names. This row is also what makes
    // storePage keep the status just written until the cloud has been told.
    queueAction(connection, database, writer.clock()->nowMs(), orderId, *action, body);
}

// The method a delivered order is paid with: the first of the kind its payment type names, else
// the platform's method, which is made when there is none.
std::optional<PaymentMethod> paymentMethodFor(Connection& connection,
                                              const AppDatabase& database,
                                              SyncWriteContext& writer,
                                              const std::optional<QString>& paymentType,
                                              const QString& platformMethodName)
{
    auto live = [&] { return connection.select(database.paymentMethods(), u"WHERE deleted_at IS NULL"); };
    QList<PaymentMethod> methods = live();
    // Captures the list by reference, so calls made after the list is read again see the new
    // method too. The query has no ORDER BY, so with several methods of one kind the first row
    // returned wins.
    auto firstOf = [&methods](const QString& kind) -> std::optional<PaymentMethod> {
        for (const PaymentMethod& method : methods) {
            if (method.kind == kind)
                return method;
        }
        return std::nullopt;
    };
    // Checked before the payment type is looked at, so the platform method is created even for a
    // cash order. That guarantees the fallback at the end has something to find.
    if (!firstOf(QStringLiteral("ONLINE"))) {
        // The new method goes after the existing ones: sort orders 1, 2 and 5 give 6, and an empty
        // list gives 1.
        qint64 highest = 0;
        for (const PaymentMethod& method : methods)
            highest = std::max(highest, method.sortOrder);
        PaymentMethodsCompanion method;
        method.name = platformMethodName;
        method.kind = QStringLiteral("ONLINE");
        method.sortOrder = highest + 1;
        writer.recordUpsert(connection, database.paymentMethods(), method);
        // The row is read back because the companion carries no id of its own, and the caller
        // needs the complete stored method to record a payment.
        methods = live();
    }
    // A missing or unknown payment type stays "ONLINE". "CARD_ON_DELIVERY" looks for a method of
    // kind "CARD"; if the till has none, the payment falls back to the platform method instead of
    // failing.
    QString kind = QStringLiteral("ONLINE");
    if (paymentType == QLatin1String("CASH"))
        kind = QStringLiteral("CASH");
    else if (paymentType == QLatin1String("CARD_ON_DELIVERY"))
        kind = QStringLiteral("CARD");
    else if (paymentType == QLatin1String("MEAL_CARD"))
        kind = QStringLiteral("MEAL_CARD");
    if (std::optional<PaymentMethod> method = firstOf(kind))
        return method;
    return firstOf(QStringLiteral("ONLINE"));
}

} // namespace

// The texts are matched to the struct's fields by position, so a field added or moved there needs
// the same change in both lists. They are written into tickets, so a later language change does
// not alter what is already stored.
OnlineTillTexts OnlineTillTexts::forLanguage(bool english)
{
    if (english)
        return {QStringLiteral("Delivery fee"), QStringLiteral("Platform discount"),
                QStringLiteral("Platform Payment"), QStringLiteral("Cancelled on platform")};
    return {QStringLiteral("Teslimat ücreti"), QStringLiteral("Platform indirimi"),
            QStringLiteral("Platform Ödemesi"), QStringLiteral("Platformda iptal edildi")};
}

// Database, writer and ticket service are held by reference and must outlive this object and its
// running coroutines.
OnlineOrderRepository::OnlineOrderRepository(AppDatabase& database,
                                             SyncWriteContext& writer,
                                             TicketService& tickets,
                                             std::function<void()> kitchenQueued)
    : m_database(database)
    , m_writer(writer)
    , m_tickets(tickets)
    , m_kitchenQueued(std::move(kitchenQueued))
{
}

void OnlineOrderRepository::kitchenWasQueued() const
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_kitchenQueued)
        m_kitchenQueued();
}

// Counts the staff actions the cloud has not yet taken. Acknowledgements are left out because they
// express no choice about the status: counting them would make storePage hold back the cloud's
// status for an order that was merely received. Failed actions are left out too. An order with
// nothing waiting has no entry, and value() then gives 0.
QHash<QString, int> OnlineOrderRepository::pendingActionCounts(Connection& connection)
{
    QHash<QString, int> counts;
    for (const ResultRow& row :
         connection.query(QStringLiteral("SELECT online_order_id, COUNT(*) AS n FROM pending_order_actions "
                                         "WHERE status = 'PENDING' AND action <> ? GROUP BY online_order_id"),
                          {QString::fromLatin1(ackAction)}))
        counts.insert(row.value(u"online_order_id").toText(), int(row.value(u"n").toInteger()));
    return counts;
}

QCoro::Task<qint64> OnlineOrderRepository::cursor()
{
    SqlParams params{cursorPeer};
    const std::optional<SyncCursor> row = co_await m_database.selectOne(
        m_database.syncCursors(), QStringLiteral("WHERE peer = ?"), std::move(params));
    co_return row ? row->lastPulledSeq : 0;
}

QCoro::Task<MergedPage> OnlineOrderRepository::storePage(QJsonArray orders, qint64 lastSeq)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    // Named, not a temporary inside the await: the body lives in this frame until it has run.
    std::function<MergedPage(Connection&)> body = [&database, &writer, orders,
                                                   lastSeq](Connection& connection) {
        MergedPage merged;
        // Taken once for the whole page. The acknowledgements queued in the loop below cannot make
        // it stale, as they are not counted.
        const QHash<QString, int> pending = pendingActionCounts(connection);
        for (const QJsonValue& value : orders) {
            const QJsonObject pulled = value.toObject();
            OnlineOrderMessage order = OnlineOrderMessage::fromPayload(pulled);
            // A soft-deleted row counts as known here, so an order deleted locally is not
            // announced as new when it is pulled again.
            const std::optional<OnlineOrder> row = storedOrder(connection, database, order.id());
            const int pendingCount = pending.value(order.id());
            if (row && pendingCount > 0) {
                // What staff chose here and the cloud has not heard yet stays.
                const QJsonObject local = jsonObject(row->unifiedPayloadJson).value_or(QJsonObject());
                // Lays the local choice over the pulled order. If staff accepted with 20 minutes
                // while the cloud still says "RECEIVED", the accepted status and the 20 stay, and
                // everything else, such as the total or the address, comes from the cloud. A key
                // missing locally is patched as an explicit null, so that the cloud's value for it
                // does not slip in beside the local status.
                QJsonObject patch;
                for (const char* key : {"status", "prepMinutes", "rejectReason"})
                    patch.insert(QString::fromLatin1(key), local.value(QString::fromLatin1(key)).isUndefined()
                                                               ? QJsonValue(QJsonValue::Null)
                                                               : local.value(QString::fromLatin1(key)));
                order = order.withPatch(patch);
            }
            // No ticket id is passed, so an order already in the till keeps its link.
            upsertOrder(connection, database, writer, order,
                        row ? std::optional<qint64>(row->receivedAt) : std::nullopt);
            // Taken from the pulled JSON, not from the merged order, whose status may be the local
            // one. The decisions below ask what the cloud says.
            const QJsonValue pulledStatus = pulled.value(QStringLiteral("status"));
            // An order first seen in a later status is stored but not announced. One that is
            // already acknowledged is announced without queueing a second acknowledgement.
            if (!row && pulledStatus.toString() == onlineStatus::received) {
                merged.newOrders.append(order);
                if (!order.isAcknowledged())
                    queueAction(connection, database, writer.clock()->nowMs(), order.id(),
                                QString::fromLatin1(ackAction), {});
            }
            // With a ticket, the order is already in the till. With a staff action waiting, its
            // status is being decided here, and acceptOrder opens the ticket itself. What remains
            // are orders accepted somewhere else, including ones seen here for the first time.
            if ((row && row->ticketId) || pendingCount > 0)
                continue;
            if (isAcceptedStatus(pulledStatus.toString()))
                merged.acceptedElsewhere.append(order);
        }
        // Written in the same transaction as the orders: if the commit fails, the old cursor
        // stands and the same page is fetched again. An empty page moves the cursor as well.
        SyncCursorsCompanion cursor;
        cursor.peer = cursorPeer;
        cursor.lastPulledSeq = lastSeq;
        cursor.lastPushAt = writer.clock()->nowMs();
        connection.insertOrUpdate(database.syncCursors(), cursor);
        return merged;
    };
    co_return co_await database.transaction(std::move(body));
}

// The service sends the actions in this order, so an accept reaches the cloud before the steps
// that follow it. The id settles the order of rows created in the same millisecond.
QCoro::Task<QList<PendingOrderAction>> OnlineOrderRepository::pendingActions()
{
    co_return co_await m_database.select(m_database.pendingOrderActions(),
                                         QStringLiteral("WHERE status = 'PENDING' ORDER BY created_at, id"));
}

// Once an order's last waiting staff action is gone, the next page that contains the order sets
// its status from the cloud again.
QCoro::Task<void> OnlineOrderRepository::removeAction(QString actionId)
{
    SqlParams params{actionId};
    co_await m_database.execute(QStringLiteral("DELETE FROM pending_order_actions WHERE id = ?"),
                                std::move(params));
}

// The row stays for staff to see and retry, but it no longer counts as pending. From then on a
// pulled page may replace the local status that the refused action had set.
QCoro::Task<void> OnlineOrderRepository::markActionFailed(QString actionId)
{
    SqlParams params{actionId};
    co_await m_database.execute(
        QStringLiteral("UPDATE pending_order_actions SET status = 'FAILED' WHERE id = ?"), std::move(params));
}

// created_at is left alone, so a retried action returns to its old place, ahead of newer ones.
// Being pending again, it also resumes shielding the order's local status from pulled pages.
QCoro::Task<int> OnlineOrderRepository::retryFailedActions(QString orderId)
{
    SqlParams params{orderId};
    co_return co_await m_database.execute(
        QStringLiteral("UPDATE pending_order_actions SET status = 'PENDING' "
                       "WHERE status = 'FAILED' AND online_order_id = ?"),
        std::move(params));
}

QCoro::Task<Result<void>> OnlineOrderRepository::applyOrderAction(QString orderId,
                                                                  QString status,
                                                                  QJsonObject body)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    std::function<void(Connection&)> apply = [&database, &writer, orderId, status,
                                              body](Connection& connection) {
        // Passing no ticket leaves an existing link untouched; this path does not open a ticket.
        applyAction(connection, database, writer, orderId, status, body, std::nullopt);
    };
    co_return co_await refusableTransaction<void>(database, std::move(apply));
}

QCoro::Task<Result<QString>> OnlineOrderRepository::acceptOrder(QString orderId,
                                                                int prepMinutes,
                                                                OnlineTillTexts texts,
                                                                std::optional<QString> userId)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    std::function<QString(Connection&)> accept = [&database, &writer, orderId, prepMinutes, texts,
                                                  userId](Connection& connection) {
        // The ticket as stored now, never as a card showed it: a pull may have taken the
        // order into the till since.
        const std::optional<OnlineOrder> row = storedOrder(connection, database, orderId);
        if (!row || row->deletedAt)
            refuseChanged();
        QString ticketId;
        // An order already taken into the till keeps its ticket and gets just the status change
        // and the queued action.
        if (row->ticketId) {
            ticketId = *row->ticketId;
        } else {
            TicketTransaction tickets(connection, database, writer);
            ticketId = takeIntoTill(tickets, OnlineOrderMessage::fromRow(*row), texts, userId);
        }
        // The step is checked here, after the ticket may have been opened. If it is refused, the
        // exception ends the transaction and the new ticket goes with it, so no ticket is left for
        // an order that was not accepted.
        applyAction(connection, database, writer, orderId, onlineStatus::accepted,
                    {{QStringLiteral("prep_minutes"), prepMinutes}}, ticketId);
        return ticketId;
    };
    const Result<QString> accepted = co_await refusableTransaction<QString>(database, std::move(accept));
    if (!accepted)
        co_return accepted;
    // Runs after the commit, so a kitchen failure does not undo the acceptance. The ticket id is
    // returned in either case, and the print queue is woken only if something was actually sent.
    const Result<int> sent = co_await m_tickets.sendToKitchen(accepted.value(), userId);
    if (sent && sent.value() > 0)
        kitchenWasQueued();
    co_return accepted;
}

QCoro::Task<Result<QString>> OnlineOrderRepository::takeIntoTillOnce(OnlineOrderMessage order,
                                                                     OnlineTillTexts texts,
                                                                     std::optional<QString> userId)
{
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    std::function<QString(Connection&)> take = [&database, &writer, order, texts,
                                                userId](Connection& connection) {
        const std::optional<OnlineOrder> row = storedOrder(connection, database, order.id());
        // Makes repeated calls harmless to the ticket count: the second one gets the first one's
        // ticket. The kitchen step below still runs for it, which covers a stop between the commit
        // and the sending.
        if (row && row->ticketId)
            return *row->ticketId;
        // The stored row is preferred to the message passed in, since it may have changed after
        // the caller received that. Without a row, the message itself is stored by the upsert
        // below, together with its ticket.
        const OnlineOrderMessage current = row ? OnlineOrderMessage::fromRow(*row) : order;
        TicketTransaction tickets(connection, database, writer);
        const QString ticketId = takeIntoTill(tickets, current, texts, userId);
        // Links the ticket without queueing an action, because this acceptance came from the cloud
        // and need not be reported back.
        upsertOrder(connection, database, writer, current,
                    row ? std::optional<qint64>(row->receivedAt) : std::nullopt, ticketId);
        return ticketId;
    };
    const Result<QString> taken = co_await refusableTransaction<QString>(database, std::move(take));
    if (!taken)
        co_return taken;
    const Result<int> sent = co_await m_tickets.sendToKitchen(taken.value(), userId);
    if (sent && sent.value() > 0)
        kitchenWasQueued();
    co_return taken;
}

// Builds the whole ticket from the order but does not write the link to it: each caller must store
// the returned id on the order in the same transaction, or a later call would open a second
// ticket.
QString OnlineOrderRepository::takeIntoTill(TicketTransaction& transaction,
                                            const OnlineOrderMessage& order,
                                            const OnlineTillTexts& texts,
                                            const std::optional<QString>& userId)
{
    const QString ticketId = transaction.openTicket(TicketType::online, userId, 1, std::nullopt);
    for (const OnlineOrderItem& item : order.items()) {
        // An item not matched to a till product gets a made-up id from platform and external id,
        // for example "online:P:42", so equal external ids on two platforms stay apart.
        const QString productId = item.productId ? *item.productId
                                                 : QStringLiteral("online:") + order.platform() +
                                                       QLatin1Char(':') + item.externalProductId;
        // Option prices are folded into the unit price and the option names go to the note. An
        // item at 1000 with options at 150 and 50 becomes one line at 1200 each, with two "+ "
        // note lines followed by the customer's note.
        qint64 unitPrice = item.unitPrice;
        QStringList noteLines;
        for (const OnlineOrderOption& option : item.options) {
            unitPrice += option.price;
            noteLines.append(QStringLiteral("+ ") + option.name);
        }
        if (item.note)
            noteLines.append(*item.note);
        const std::optional<QString> note =
            noteLines.isEmpty() ? std::nullopt : std::optional<QString>(noteLines.join(QLatin1Char('\n')));
        // Quantities are in thousandths, so 2 pieces are passed as 2000. The price stays per
        // piece.
        addExternalItem(transaction, ticketId, productId, item.productName.value_or(item.name),
                        Quantity(item.quantity * 1000), Money(unitPrice), userId, std::nullopt, note);
    }
    if (order.deliveryFee() > 0)
        addExternalItem(transaction, ticketId, QStringLiteral("online:delivery"), texts.deliveryFee,
                        Quantity(1000), Money(order.deliveryFee()), userId, 2000, std::nullopt);
    // Collects the parts that exist into one line, such as "P #A17 · name · address · note". The
    // raw payload is tested before the heading is added, so an order with neither a platform nor
    // an external id gets no bare " #".
    QStringList noteParts;
    const QJsonObject& payload = order.payload();
    const QJsonObject customer = payload.value(QStringLiteral("customer")).toObject();
    if (payload.value(QStringLiteral("externalId")).isString() ||
        payload.value(QStringLiteral("platform")).isString())
        noteParts.append(order.platformName() + QStringLiteral(" #") + order.externalId());
    for (const char* key : {"name", "address", "note"}) {
        if (customer.value(QString::fromLatin1(key)).isString())
            noteParts.append(customer.value(QString::fromLatin1(key)).toString());
    }
    if (order.note())
        noteParts.append(*order.note());
    transaction.setTicketNote(ticketId, noteParts.isEmpty() ? std::nullopt
                                                            : std::optional<QString>(noteParts.join(u" · ")));
    writeDeliveryDetails(transaction, ticketId, order.customerAddress(), order.customerName(),
                         order.customerPhone(), false);
    // Last: a discount that leaves nothing due settles (closes) the ticket.
    if (order.discount() > 0)
        setTicketDiscount(transaction, ticketId, Money(order.discount()), texts.platformDiscount, userId,
                          std::nullopt, std::nullopt);
    if (order.isTest()) {
        // Only the tag is set in this companion, so that the upsert on the existing ticket id
        // leaves its other columns as they are.
        TicketsCompanion tag;
        tag.testTag = QString::fromLatin1(testTag);
        transaction.writer().recordUpsert(transaction.connection(), transaction.database().tickets(), tag,
                                          ticketId);
    }
    return ticketId;
}

QCoro::Task<int> OnlineOrderRepository::closeFinishedOrderTickets(OnlineTillTexts texts,
                                                                  std::optional<QString> userId)
{
    // Just a list of candidates, read outside the transactions below. It also returns orders whose
    // tickets were closed long ago; the active check inside drops them.
    const QList<OnlineOrder> finished = co_await m_database.select(
        m_database.onlineOrders(), QStringLiteral("WHERE deleted_at IS NULL AND ticket_id IS NOT NULL "
                                                  "AND status IN ('DELIVERED', 'CANCELLED', 'REJECTED')"));
    int closed = 0;
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    for (const OnlineOrder& candidate : finished) {
        // Each order in one transaction: paid, or voided, printed as cancelled and cancelled,
        // all or nothing. Everything is read again inside it.
        std::function<bool(Connection&)> close = [&database, &writer, id = candidate.id, texts,
                                                  userId](Connection& connection) {
            // A waiting staff action means the status here may not be what the cloud holds, so the
            // ticket is left for a later pass. Returning false leaves the order uncounted, and it
            // is looked at again on the next call.
            const std::optional<OnlineOrder> row = storedOrder(connection, database, id);
            if (!row || row->deletedAt || !row->ticketId || !isFinishedStatus(row->status) ||
                pendingActionCounts(connection).value(id) > 0)
                return false;
            TicketTransaction tickets(connection, database, writer);
            const std::optional<TicketSnapshot> snapshot = tickets.loadSnapshot(*row->ticketId);
            if (!snapshot || !snapshot->isActive())
                return false;
            if (row->status == onlineStatus::delivered) {
                // Pays what is still open, not the order's total: a ticket of 5000 with 2000
                // already paid gets a payment of 3000. With nothing due there is nothing to
                // record.
                const Money due = snapshot->remainingDue();
                if (due.amountMinor() <= 0)
                    return false;
                const std::optional<PaymentMethod> method =
                    paymentMethodFor(connection, database, writer, row->paymentType, texts.platformPayment);
                if (!method)
                    return false;
                recordPayment(tickets, *method, due, *row->ticketId, userId, {});
                return true;
            }
            // Counts from the row's last update: an order cancelled 60 seconds ago is skipped, and
            // one untouched for 120 seconds or more is handled.
            if (tickets.now() - row->updatedAt < closeGraceMs)
                return false;
            if (snapshot->paidTotal().amountMinor() > 0)
                return false; // shown to staff as needing attention
            // Without its discount first: a discount that covers what the voids leave would
            // settle (close) the ticket before it is emptied.
            setTicketDiscount(tickets, *row->ticketId, std::nullopt, std::nullopt, userId, std::nullopt,
                              std::nullopt);
            // The snapshot was loaded before any void, and each line appears in it once, so its
            // quantities stay valid through the loop. Lines with nothing left, for instance
            // because staff voided them earlier, are skipped.
            for (const TicketItem& item : snapshot->normalItems()) {
                const Quantity remaining = snapshot->effectiveQuantity(item);
                if (remaining.milli() > 0)
                    correctItem(tickets, item.id, TicketItemKind::voided, remaining,
                                texts.cancelledOnPlatform, userId, false, std::nullopt);
            }
            tickets.printTicketCancellation(*row->ticketId, userId);
            return tickets.cancelTicket(*row->ticketId, userId);
        };
        // A refusal comes back as a Result, so one order that cannot be closed does not stop the
        // others.
        const Result<bool> done = co_await refusableTransaction<bool>(database, std::move(close));
        if (done && done.value())
            ++closed;
    }
    // One wake-up after all the commits serves every cancellation print queued in the loop.
    if (closed > 0)
        kitchenWasQueued();
    co_return closed;
}

// Order and pending count are read in one transaction, so they belong to the same moment. A
// soft-deleted order is returned too, unlike in the watched list.
QCoro::Task<std::optional<OnlineOrderMessage>> OnlineOrderRepository::loadOrder(QString orderId)
{
    AppDatabase& database = m_database;
    std::function<std::optional<OnlineOrderMessage>(Connection&)> load =
        [&database, orderId](Connection& connection) -> std::optional<OnlineOrderMessage> {
        const std::optional<OnlineOrder> row = storedOrder(connection, database, orderId);
        if (!row)
            return std::nullopt;
        return OnlineOrderMessage::fromRow(*row, pendingActionCounts(connection).value(orderId));
    };
    co_return co_await database.transaction(std::move(load));
}

LiveQuery* OnlineOrderRepository::watchOnlineOrders(
    QObject* receiver,
    std::function<void(const QList<OnlineOrderEntry>&)> onList)
{
    AppDatabase& database = m_database;
    // Tickets and payments are watched as well, because the attention mark depends on them: a
    // refund or a closed ticket has to refresh the list even when no order row changed.
    return database.watch(
        {database.onlineOrders(), database.pendingOrderActions(), database.tickets(), database.payments()},
        [&database](Connection& connection) {
            const QHash<QString, int> pending = pendingActionCounts(connection);
            QHash<QString, int> failed;
            for (const ResultRow& row : connection.query(
                     QStringLiteral("SELECT online_order_id, COUNT(*) AS n FROM pending_order_actions "
                                    "WHERE status = 'FAILED' GROUP BY online_order_id")))
                failed.insert(row.value(u"online_order_id").toText(), int(row.value(u"n").toInteger()));
            // Mirrors the case closeFinishedOrderTickets leaves alone: the order ended on the
            // platform, but its open ticket holds a valid payment. The mark disappears once the
            // ticket is closed or the payment no longer counts.
            QSet<QString> attention;
            for (const ResultRow& row : connection.query(QStringLiteral(
                     "SELECT o.id FROM online_orders o JOIN tickets t ON t.id = o.ticket_id "
                     "WHERE o.deleted_at IS NULL AND o.status IN ('CANCELLED', 'REJECTED') "
                     "AND t.status IN ('OPEN', 'BILL_REQUESTED') AND EXISTS (SELECT 1 FROM payments p "
                     "WHERE p.ticket_id = t.id AND p.deleted_at IS NULL AND p.status = 'OK')")))
                attention.insert(row.value(u"id").toText());
            QList<OnlineOrderEntry> entries;
            for (const OnlineOrder& row :
                 connection.select(database.onlineOrders(),
                                   u"WHERE deleted_at IS NULL ORDER BY received_at DESC, id DESC")) {
                // The try encloses a single row, so one that cannot be read costs just its own
                // entry.
                try {
                    entries.append({OnlineOrderMessage::fromRow(row, pending.value(row.id)),
                                    failed.value(row.id), attention.contains(row.id)});
                } catch (const std::exception&) {
                    // A row another device wrote badly is left out rather than blanking the list.
                }
            }
            return entries;
        },
        receiver, std::move(onList));
}
