#include "pos/TicketService.h"

#include "data/AppDatabase.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/ModifierSelection.h"
#include "pos/TicketErrors.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketSnapshotLoader.h"
#include "sync/SyncWriteContext.h"

TicketService::TicketService(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

// --- Reads ---

QCoro::Task<std::optional<TicketSnapshot>> TicketService::loadTicketSnapshot(QString ticketId)
{
    AppDatabase& db = m_database;
    return db.run(
        [&db, ticketId](Connection& connection) { return ::loadTicketSnapshot(connection, db, ticketId); });
}

QCoro::Task<QList<TicketSnapshot>> TicketService::loadTicketSnapshots(QList<Ticket> tickets)
{
    AppDatabase& db = m_database;
    return db.run(
        [&db, tickets](Connection& connection) { return ::loadTicketSnapshots(connection, db, tickets); });
}

QCoro::Task<std::optional<Ticket>> TicketService::activeTicketForTable(QString tableId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer, tableId](Connection& connection) {
        return TicketTransaction(connection, db, writer).activeTicketForTable(tableId);
    });
}

QCoro::Task<QString> TicketService::nextTicketNo()
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer](Connection& connection) {
        return TicketTransaction(connection, db, writer).nextTicketNo();
    });
}

QCoro::Task<std::optional<QString>> TicketService::tableName(std::optional<QString> tableId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer, tableId](Connection& connection) {
        return TicketTransaction(connection, db, writer).tableName(tableId);
    });
}

QCoro::Task<std::optional<QString>> TicketService::customerName(std::optional<QString> customerId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer, customerId](Connection& connection) {
        return TicketTransaction(connection, db, writer).customerName(customerId);
    });
}

LiveQuery* TicketService::watchTicketSnapshot(
    QString ticketId,
    QObject* receiver,
    std::function<void(const std::optional<TicketSnapshot>&)> onSnapshot)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.tickets(), db.ticketItems(), db.ticketItemModifiers(), db.ticketDiscounts(), db.payments(),
         db.paymentItemAllocations()},
        [&db, ticketId](Connection& connection) { return ::loadTicketSnapshot(connection, db, ticketId); },
        receiver, std::move(onSnapshot));
}

LiveQuery* TicketService::watchTicketEvents(QString ticketId,
                                            QObject* receiver,
                                            std::function<void(const QList<TicketEvent>&)> onEvents)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.ticketEvents()},
        [&db, ticketId](Connection& connection) {
            return connection.select(db.ticketEvents(),
                                     u"WHERE ticket_id = ? AND deleted_at IS NULL ORDER BY created_at, id",
                                     {ticketId});
        },
        receiver, std::move(onEvents));
}

// --- Operations ---

QCoro::Task<Result<QString>> TicketService::openTicket(TicketType type,
                                                       std::optional<QString> userId,
                                                       int guests,
                                                       std::optional<QString> tableId)
{
    return perform<QString>(
        [=](TicketTransaction& t) { return t.openTicket(type, userId, guests, tableId); });
}

QCoro::Task<Result<bool>> TicketService::cancelTicket(QString ticketId, std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) { return t.cancelTicket(ticketId, userId); });
}

QCoro::Task<Result<bool>> TicketService::cancelUntouchedTicket(QString ticketId,
                                                               std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) {
        const std::optional<TicketSnapshot> snapshot = t.loadSnapshot(ticketId);
        if (!snapshot)
            return false;
        for (const TicketItem& item : snapshot->items) {
            if (item.kind != QLatin1String("NORMAL") || item.kitchenStatus != QLatin1String("NEW"))
                return false;
        }
        return t.cancelTicket(ticketId, userId);
    });
}

QCoro::Task<Result<QString>> TicketService::addCartItem(std::optional<ProductPortion> portion,
                                                        Product product,
                                                        QString ticketId,
                                                        std::optional<QString> userId,
                                                        std::optional<QString> note,
                                                        Quantity quantity,
                                                        QList<ModifierChoice> modifiers)
{
    const AppDatabase& database = m_database;
    return perform<QString>([=, &database](TicketTransaction& t) {
        checkModifierSelection(t.connection(), database, product, modifiers);
        return t.addCartItem(portion, product, ticketId, userId, note, quantity, modifiers);
    });
}

QCoro::Task<Result<QString>> TicketService::addExternalItem(QString ticketId,
                                                            QString productId,
                                                            QString name,
                                                            Quantity quantity,
                                                            Money unitPrice,
                                                            std::optional<QString> userId,
                                                            std::optional<qint64> vatRateBp,
                                                            std::optional<QString> note)
{
    return perform<QString>([=](TicketTransaction& t) {
        return t.addExternalItem(ticketId, productId, name, quantity, unitPrice, userId, vatRateBp, note);
    });
}

QCoro::Task<Result<void>> TicketService::changeItemQuantity(QString itemId, Quantity quantity)
{
    return perform<void>([=](TicketTransaction& t) { t.changeItemQuantity(itemId, quantity); });
}

QCoro::Task<Result<void>> TicketService::setItemNote(QString itemId, QString note)
{
    const AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    return perform<void>([=, &database, &writer](TicketTransaction& t) {
        const std::optional<TicketItem> line = t.connection().selectOne(
            database.ticketItems(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
            {itemId, writer.branchId()});
        if (!line || line->kind != QLatin1String("NORMAL"))
            throw TicketRefusal(ticketErrors::itemNotFound());
        (void)t.requireActiveSnapshot(line->ticketId);
        if (line->kitchenStatus != QLatin1String("NEW"))
            throw TicketRefusal(ticketErrors::itemAlreadySent());
        const QString trimmed = note.trimmed();
        TicketItemsCompanion changes;
        changes.note = trimmed.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmed);
        writer.recordUpsert(t.connection(), database.ticketItems(), changes, itemId);
    });
}

QCoro::Task<Result<void>> TicketService::correctItem(QString itemId,
                                                     TicketItemKind kind,
                                                     Quantity quantity,
                                                     std::optional<QString> reason,
                                                     std::optional<QString> userId,
                                                     bool printCancellation,
                                                     std::optional<QString> approvedBy)
{
    return perform<void>([=](TicketTransaction& t) {
        t.correctItem(itemId, kind, quantity, reason, userId, printCancellation, approvedBy);
    });
}

QCoro::Task<Result<int>> TicketService::sendToKitchen(QString ticketId, std::optional<QString> userId)
{
    return perform<int>([=](TicketTransaction& t) { return t.sendToKitchen(ticketId, userId); });
}

QCoro::Task<Result<bool>> TicketService::requestBill(QString ticketId,
                                                     bool requested,
                                                     std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) { return t.requestBill(ticketId, requested, userId); });
}

QCoro::Task<Result<void>> TicketService::printTicketCancellation(QString ticketId,
                                                                 std::optional<QString> userId)
{
    return perform<void>([=](TicketTransaction& t) {
        (void)t.requireSnapshot(ticketId);
        t.printTicketCancellation(ticketId, userId);
    });
}

QCoro::Task<Result<void>> TicketService::setDiscount(QString ticketId,
                                                     std::optional<Money> amount,
                                                     std::optional<QString> reason,
                                                     std::optional<QString> userId,
                                                     std::optional<qint64> percentBp,
                                                     std::optional<QString> approvedBy)
{
    return perform<void>([=](TicketTransaction& t) {
        t.setDiscount(ticketId, amount, reason, userId, percentBp, approvedBy);
    });
}

QCoro::Task<Result<void>> TicketService::setDeliveryDetails(QString ticketId,
                                                            std::optional<QString> address,
                                                            std::optional<QString> name,
                                                            std::optional<QString> phone,
                                                            bool saveContact)
{
    return perform<void>(
        [=](TicketTransaction& t) { t.setDeliveryDetails(ticketId, address, name, phone, saveContact); });
}

QCoro::Task<Result<void>> TicketService::setTicketDeliveryName(QString ticketId, std::optional<QString> name)
{
    return perform<void>([=](TicketTransaction& t) { t.setTicketDeliveryName(ticketId, name); });
}

QCoro::Task<Result<void>> TicketService::setTicketCustomer(QString ticketId,
                                                           std::optional<QString> customerId,
                                                           std::optional<QString> userId)
{
    return perform<void>([=](TicketTransaction& t) { t.setTicketCustomer(ticketId, customerId, userId); });
}

QCoro::Task<Result<QString>> TicketService::moveItems(ItemQuantities quantities,
                                                      QString ticketId,
                                                      QString targetTableId,
                                                      std::optional<QString> userId)
{
    return perform<QString>(
        [=](TicketTransaction& t) { return t.moveItems(quantities, ticketId, targetTableId, userId); });
}

QCoro::Task<Result<bool>> TicketService::mergeTickets(QString sourceId,
                                                      QString targetId,
                                                      std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) { return t.mergeTickets(sourceId, targetId, userId); });
}

QCoro::Task<Result<bool>> TicketService::moveTable(QString ticketId,
                                                   QString targetTableId,
                                                   std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) { return t.moveTable(ticketId, targetTableId, userId); });
}
