#include "pos/TicketTransaction.h"

#include "core/errors/InvalidArgument.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/DeliveryContactRepository.h"
#include "pos/TicketErrors.h"
#include "pos/TicketLimits.h"
#include "pos/TicketNumbers.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketSnapshotLoader.h"
#include "pos/TrimmedText.h"
#include "printing/KitchenRouting.h"
#include "sync/SyncWriteContext.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kitchenNew = QStringLiteral("NEW");
const QString kitchenSent = QStringLiteral("SENT");
const QString orderCreated = QStringLiteral("ORDER_CREATED");
const QString orderUpdated = QStringLiteral("ORDER_UPDATED");
const QString orderCancelled = QStringLiteral("ORDER_CANCELLED");
const QString bookedStatus = QStringLiteral("BOOKED");
const QString seatedStatus = QStringLiteral("SEATED");

// A reservation is seated by a ticket opened from 60 minutes before it starts until 30 minutes
// after.
constexpr qint64 seatBeforeMs = 3'600'000;
constexpr qint64 seatAfterMs = 1'800'000;

[[noreturn]] void refuse(UserError error) { throw TicketRefusal(std::move(error)); }

SqlValue textOrNull(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

void requireLineQuantity(Quantity quantity)
{
    if (quantity.milli() <= 0 || quantity > maxLineQuantity)
        refuse(ticketErrors::invalidQuantity());
}

// Refuses a text above its bound; no text passes.
void requireLength(const std::optional<QString>& text, qsizetype limit, const UserError& tooLong)
{
    if (text && text->size() > limit)
        refuse(tooLong);
}

// A delivery detail trimmed (none when blank) and bounded.
std::optional<QString> boundedDeliveryText(const std::optional<QString>& text, qsizetype limit)
{
    std::optional<QString> trimmed = trimmedOrNone(text);
    requireLength(trimmed, limit, ticketErrors::deliveryDetailsTooLong());
    return trimmed;
}

bool isKind(const TicketItem& line, TicketItemKind kind) { return line.kind == enumCode(kind); }

template <typename Field, typename Slot> void take(Field& field, const FieldValue<Slot>& slot)
{
    if (slot.present())
        field = slot.value();
}

// A new line on `ticketId` for the same product, portion, names, price and VAT rate as `line`.
TicketItemsCompanion sameProductLine(const TicketItem& line, const QString& ticketId)
{
    TicketItemsCompanion copy;
    copy.ticketId = ticketId;
    copy.productId = line.productId;
    copy.portionId = line.portionId;
    copy.productNameSnapshot = line.productNameSnapshot;
    copy.portionNameSnapshot = line.portionNameSnapshot;
    copy.unitPrice = line.unitPrice;
    copy.kdvRateBp = line.kdvRateBp;
    return copy;
}

// The line a change set inserts, as the snapshot of the running operation holds it (its clock
// stamp is not known here and stays empty).
TicketItem lineRow(const TicketItemsCompanion& line)
{
    TicketItem row;
    row.kind = enumCode(TicketItemKind::normal);
    row.kitchenStatus = kitchenNew;
    take(row.ticketId, line.ticketId);
    take(row.productId, line.productId);
    take(row.portionId, line.portionId);
    take(row.productNameSnapshot, line.productNameSnapshot);
    take(row.portionNameSnapshot, line.portionNameSnapshot);
    take(row.unitPrice, line.unitPrice);
    take(row.quantity, line.quantity);
    take(row.kdvRateBp, line.kdvRateBp);
    take(row.kind, line.kind);
    take(row.kitchenStatus, line.kitchenStatus);
    take(row.note, line.note);
    take(row.sentAt, line.sentAt);
    take(row.createdBy, line.createdBy);
    take(row.voidReason, line.voidReason);
    take(row.voidApprovedBy, line.voidApprovedBy);
    take(row.sourceItemId, line.sourceItemId);
    return row;
}

} // namespace

TicketTransaction::TicketTransaction(Connection& connection,
                                     const AppDatabase& database,
                                     SyncWriteContext& writer)
    : m_connection(connection)
    , m_database(database)
    , m_writer(writer)
{
}

qint64 TicketTransaction::now() const { return m_writer.clock()->nowMs(); }

// --- Reads ---

std::optional<TicketSnapshot> TicketTransaction::loadSnapshot(const QString& ticketId)
{
    return loadTicketSnapshot(m_connection, m_database, ticketId);
}

std::optional<Ticket> TicketTransaction::ticketRow(const QString& ticketId)
{
    std::optional<Ticket> ticket = m_connection.selectOne(m_database.tickets(), u"WHERE id = ?", {ticketId});
    // A row of another branch is not this till's to change.
    if (ticket && ticket->branchId != m_writer.branchId())
        return std::nullopt;
    return ticket;
}

TicketSnapshot TicketTransaction::requireSnapshot(const QString& ticketId)
{
    std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    if (!snapshot || snapshot->ticket.branchId != m_writer.branchId())
        refuse(ticketErrors::ticketNotFound());
    return std::move(*snapshot);
}

TicketSnapshot TicketTransaction::requireActiveSnapshot(const QString& ticketId)
{
    TicketSnapshot snapshot = requireSnapshot(ticketId);
    if (!snapshot.isActive())
        refuse(ticketErrors::ticketNotActive());
    return snapshot;
}

Ticket TicketTransaction::requireActiveTicket(const QString& ticketId)
{
    std::optional<Ticket> ticket = ticketRow(ticketId);
    if (!ticket)
        refuse(ticketErrors::ticketNotFound());
    const std::optional<TicketStatus> status = enumByCodeOrNull<TicketStatus>(ticket->status);
    if (!status || !isActiveTicketStatus(*status))
        refuse(ticketErrors::ticketNotActive());
    return std::move(*ticket);
}

QString TicketTransaction::nextTicketNo()
{
    return TicketNumbers::nextForDevice(m_connection, m_writer.deviceId());
}

std::optional<QString> TicketTransaction::tableName(const std::optional<QString>& tableId)
{
    return nameById(QStringLiteral("SELECT name FROM dining_tables WHERE id = ?"), tableId);
}

std::optional<QString> TicketTransaction::customerName(const std::optional<QString>& customerId)
{
    return nameById(QStringLiteral("SELECT name FROM customers WHERE id = ?"), customerId);
}

std::optional<QString> TicketTransaction::nameById(const QString& sql, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    const QList<ResultRow> rows = m_connection.query(sql, {*id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().at(0).toText();
}

std::optional<Ticket> TicketTransaction::activeTicketForTable(const QString& tableId)
{
    return m_connection.selectOne(m_database.tickets(),
                                  u"WHERE table_id = ? AND deleted_at IS NULL AND status IN ('OPEN', "
                                  u"'BILL_REQUESTED') ORDER BY opened_at, id LIMIT 1",
                                  {tableId});
}

void TicketTransaction::requireTable(const QString& tableId)
{
    const SqlValue found = m_connection.queryValue(
        QStringLiteral("SELECT 1 FROM dining_tables WHERE id = ? AND branch_id = ? AND deleted_at IS NULL"),
        {tableId, m_writer.branchId()});
    if (found.isNull())
        refuse(ticketErrors::tableNotFound());
}

// --- Shared steps ---

std::optional<TicketSnapshot> TicketTransaction::refreshTotals(const QString& ticketId)
{
    std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    if (snapshot)
        storeTotals(*snapshot);
    return snapshot;
}

void TicketTransaction::storeTotals(TicketSnapshot& snapshot)
{
    snapshot.totals = priceTicket(snapshot.items, snapshot.modifiersByItem, snapshot.discounts);
    const TicketTotals& totals = snapshot.totals;
    const Money paid = snapshot.paidTotal();
    Ticket& ticket = snapshot.ticket;
    if (ticket.subtotal == totals.subtotal.amountMinor() &&
        ticket.discountTotal == totals.discountTotal.amountMinor() &&
        ticket.total == totals.total().amountMinor() && ticket.paidTotal == paid.amountMinor())
        return;
    TicketsCompanion changes;
    changes.subtotal = totals.subtotal.amountMinor();
    changes.discountTotal = totals.discountTotal.amountMinor();
    changes.total = totals.total().amountMinor();
    changes.paidTotal = paid.amountMinor();
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticket.id);
    ticket.subtotal = totals.subtotal.amountMinor();
    ticket.discountTotal = totals.discountTotal.amountMinor();
    ticket.total = totals.total().amountMinor();
    ticket.paidTotal = paid.amountMinor();
}

bool TicketTransaction::closeIfSettled(const TicketSnapshot& snapshot, const std::optional<QString>& userId)
{
    const std::optional<TicketStatus> target =
        ticketTransitionTarget(snapshot.status(), TicketStatus::closed, snapshot.paidTotal(),
                               snapshot.remainingDue(), snapshot.totals.subtotal);
    if (!target)
        return false;
    TicketsCompanion ticket;
    ticket.status = enumCode(TicketStatus::closed);
    ticket.closedAt = now();
    m_writer.recordUpsert(m_connection, m_database.tickets(), ticket, snapshot.ticket.id);
    addEvent(snapshot.ticket.id, TicketEventType::closed, userId);
    return true;
}

void TicketTransaction::settle(const TicketSnapshot& snapshot, const std::optional<QString>& userId)
{
    if (!snapshot.isActive())
        return;
    const Money paid = snapshot.paidTotal();
    const TicketTotals& totals = snapshot.totals;
    if (paid > totals.total())
        refuse(ticketErrors::paidAboveTotal());
    if (!snapshot.remainingDue().isZero())
        return;
    if (paid.isZero() && totals.discountTotal.isZero() && totals.giftTotal.isZero())
        return;
    closeIfSettled(snapshot, userId);
}

TicketItem TicketTransaction::insertLine(TicketSnapshot& snapshot, const TicketItemsCompanion& line)
{
    const QString id = m_writer.recordUpsert(m_connection, m_database.ticketItems(), line);
    TicketItem row = lineRow(line);
    row.id = id;
    row.branchId = m_writer.branchId();
    row.createdAt = row.updatedAt = now();
    row.originDeviceId = m_writer.deviceId();
    snapshot.items.append(row);
    return row;
}

QString TicketTransaction::addEvent(const QString& ticketId,
                                    TicketEventType type,
                                    const std::optional<QString>& userId,
                                    const std::optional<ValueMap>& payload)
{
    TicketEventsCompanion event;
    event.ticketId = ticketId;
    event.type = enumCode(type);
    event.userId = userId;
    event.payloadJson =
        payload ? std::optional<QString>(QString::fromUtf8(payload->toJsonText())) : std::nullopt;
    return m_writer.recordUpsert(m_connection, m_database.ticketEvents(), event);
}

void TicketTransaction::setTicketNote(const QString& ticketId, const std::optional<QString>& note)
{
    requireLength(note, maxTicketNoteLength, ticketErrors::noteTooLong(maxTicketNoteLength));
    TicketsCompanion changes;
    changes.note = note;
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
}

void TicketTransaction::enqueueKitchen(const TicketSnapshot& snapshot,
                                       const QString& event,
                                       const QList<KitchenItemPayload>& items,
                                       qint64 sentAt,
                                       const std::optional<QString>& userId)
{
    if (items.isEmpty())
        return;
    // The jobs are local rows of this transaction: they exist exactly when the change commits.
    ::enqueueKitchenJobs(m_connection, m_database, KitchenTicketRef::of(snapshot.ticket), event, items,
                         sentAt, userId);
}

void TicketTransaction::printTicketCancellation(const QString& ticketId, const std::optional<QString>& userId)
{
    const std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    if (snapshot)
        printCancelledLines(*snapshot, userId, {});
}

void TicketTransaction::printCancelledLines(const TicketSnapshot& snapshot,
                                            const std::optional<QString>& userId,
                                            const QSet<QString>& voidsBeingPrinted)
{
    // The kitchen already knows of the voids printed as cancellations (those stored as sent);
    // the lines are cancelled only for what is left, so nothing is cancelled twice.
    QHash<QString, Quantity> alreadyCancelled;
    for (const TicketItem& line : snapshot.items) {
        if (isKind(line, TicketItemKind::voided) && line.sourceItemId && line.kitchenStatus == kitchenSent &&
            !voidsBeingPrinted.contains(line.id)) {
            Quantity& sum = alreadyCancelled[*line.sourceItemId];
            sum = sum.plus(Quantity(line.quantity));
        }
    }
    QList<KitchenItemPayload> items;
    for (const TicketItem& line : snapshot.items) {
        if (!isKind(line, TicketItemKind::normal) || line.kitchenStatus == kitchenNew)
            continue;
        const Quantity open = Quantity(line.quantity).minus(alreadyCancelled.value(line.id));
        if (open.milli() > 0)
            items.append(kitchenItemPayload(snapshot, line, open, true));
    }
    enqueueKitchen(snapshot, orderCancelled, items, now(), userId);
}

// --- Opening and cancelling ---

QString TicketTransaction::openTicket(TicketType type,
                                      const std::optional<QString>& userId,
                                      int guests,
                                      const std::optional<QString>& tableId)
{
    if (guests < 1 || guests > maxGuestCount)
        refuse(ticketErrors::invalidGuestCount());
    if (tableId)
        requireTable(*tableId);
    const qint64 openedAt = now();
    TicketsCompanion ticket;
    ticket.ticketNo = nextTicketNo();
    ticket.type = enumCode(type);
    ticket.tableId = tableId;
    ticket.waiterId = userId;
    ticket.guestCount = guests;
    ticket.status = enumCode(TicketStatus::open);
    ticket.openedAt = openedAt;
    const QString id = m_writer.recordUpsert(m_connection, m_database.tickets(), ticket);
    addEvent(id, TicketEventType::opened, userId,
             ValueMap{{QStringLiteral("table"), textOrNull(tableName(tableId))},
                      {QStringLiteral("guests"), guests}});
    if (!tableId)
        return id;
    const QList<Reservation> due = m_connection.select(
        m_database.reservations(),
        u"WHERE table_id = ? AND deleted_at IS NULL AND status = ? AND starts_at BETWEEN ? AND ?",
        {*tableId, bookedStatus, openedAt - seatAfterMs, openedAt + seatBeforeMs});
    for (const Reservation& reservation : due) {
        ReservationsCompanion seated;
        seated.status = seatedStatus;
        m_writer.recordUpsert(m_connection, m_database.reservations(), seated, reservation.id);
    }
    return id;
}

bool TicketTransaction::cancelTicket(const QString& ticketId, const std::optional<QString>& userId)
{
    const TicketSnapshot snapshot = requireSnapshot(ticketId);
    const std::optional<TicketStatus> target =
        ticketTransitionTarget(snapshot.status(), TicketStatus::cancelled, snapshot.paidTotal(),
                               snapshot.remainingDue(), snapshot.totals.subtotal);
    if (!target)
        return false;
    for (const TicketItem& line : snapshot.unsentItems())
        m_writer.softDeleteRow(m_connection, m_database.ticketItems(), line.id);
    TicketsCompanion changes;
    changes.status = enumCode(TicketStatus::cancelled);
    changes.closedAt = now();
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    addEvent(ticketId, TicketEventType::cancelled, userId);
    return true;
}

// --- Lines ---

QString TicketTransaction::addCartItem(const std::optional<ProductPortion>& portion,
                                       const Product& product,
                                       const QString& ticketId,
                                       const std::optional<QString>& userId,
                                       const std::optional<QString>& note,
                                       Quantity quantity,
                                       const QList<ModifierChoice>& modifiers)
{
    requireLineQuantity(quantity);
    const std::optional<QString> trimmedNote = trimmedOrNone(note);
    requireLength(trimmedNote, maxLineNoteLength, ticketErrors::noteTooLong(maxLineNoteLength));
    // The operation keeps the ticket's snapshot up to date itself, so its figures are priced
    // without reading the ticket again.
    TicketSnapshot snapshot = requireActiveSnapshot(ticketId);
    // The catalog rows as stored now: a line is priced from the menu, not from what a screen
    // happened to hold.
    const std::optional<Product> stored = m_connection.selectOne(
        m_database.products(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
        {product.id, m_writer.branchId()});
    if (!stored)
        refuse(ticketErrors::productNotFound());
    std::optional<ProductPortion> storedPortion;
    if (portion) {
        storedPortion = m_connection.selectOne(m_database.productPortions(),
                                               u"WHERE id = ? AND product_id = ? AND deleted_at IS NULL",
                                               {portion->id, stored->id});
        if (!storedPortion)
            refuse(ticketErrors::portionNotFound());
    }
    Money unitValue(storedPortion ? storedPortion->price : stored->basePrice);
    QList<Modifier> chosen;
    for (const ModifierChoice& choice : modifiers) {
        std::optional<Modifier> modifier = m_connection.selectOne(
            m_database.modifiers(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
            {choice.id, m_writer.branchId()});
        if (!modifier)
            refuse(ticketErrors::modifierNotFound());
        unitValue = unitValue.plus(Money(modifier->priceDelta));
        chosen.append(std::move(*modifier));
    }
    if (unitValue < Money::zero || unitValue > maxUnitPrice)
        refuse(ticketErrors::invalidPrice());

    if (modifiers.isEmpty() && !trimmedNote) {
        // An identical unsent line without note and modifiers takes the quantity.
        for (TicketItem& candidate : snapshot.items) {
            if (!isKind(candidate, TicketItemKind::normal) || candidate.kitchenStatus != kitchenNew ||
                candidate.productId != stored->id || candidate.note ||
                candidate.portionId !=
                    (storedPortion ? std::optional<QString>(storedPortion->id) : std::nullopt) ||
                snapshot.modifiersByItem.contains(candidate.id))
                continue;
            const Quantity merged = Quantity(candidate.quantity).plus(quantity);
            if (merged > maxLineQuantity)
                refuse(ticketErrors::invalidQuantity());
            TicketItemsCompanion changes;
            changes.quantity = merged.milli();
            m_writer.recordUpsert(m_connection, m_database.ticketItems(), changes, candidate.id);
            candidate.quantity = merged.milli();
            storeTotals(snapshot);
            return candidate.id;
        }
    }

    std::optional<qint64> rate = stored->kdvRateBp;
    if (!rate) {
        const SqlValue categoryRate = m_connection.queryValue(
            QStringLiteral("SELECT kdv_rate_bp FROM categories WHERE id = ?"), {stored->categoryId});
        if (!categoryRate.isNull())
            rate = categoryRate.toInteger();
    }
    TicketItemsCompanion line;
    line.ticketId = ticketId;
    line.productId = stored->id;
    line.portionId = storedPortion ? std::optional<QString>(storedPortion->id) : std::nullopt;
    line.productNameSnapshot = stored->name;
    line.portionNameSnapshot = storedPortion ? std::optional<QString>(storedPortion->name) : std::nullopt;
    line.unitPrice = storedPortion ? storedPortion->price : stored->basePrice;
    line.quantity = quantity.milli();
    line.kdvRateBp = rate.value_or(1000);
    line.note = trimmedNote;
    line.createdBy = userId.value_or(QString());
    const QString lineId = insertLine(snapshot, line).id;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        TicketItemModifier row;
        row.ticketItemId = lineId;
        row.modifierId = chosen[i].id;
        // The name as the screen showed it (it may be a translation); the price as stored.
        row.nameSnapshot = modifiers[i].name.isEmpty() ? chosen[i].name : modifiers[i].name;
        row.priceDelta = chosen[i].priceDelta;
        TicketItemModifiersCompanion changes;
        changes.ticketItemId = row.ticketItemId;
        changes.modifierId = row.modifierId;
        changes.nameSnapshot = row.nameSnapshot;
        changes.priceDelta = row.priceDelta;
        row.id = m_writer.recordUpsert(m_connection, m_database.ticketItemModifiers(), changes);
        snapshot.modifiersByItem[lineId].append(row);
    }
    storeTotals(snapshot);
    return lineId;
}

QString TicketTransaction::addExternalItem(const QString& ticketId,
                                           const QString& productId,
                                           const QString& name,
                                           Quantity quantity,
                                           Money unitPrice,
                                           const std::optional<QString>& userId,
                                           std::optional<qint64> vatRateBp,
                                           const std::optional<QString>& note)
{
    requireLineQuantity(quantity);
    requireLength(name, maxLineNameLength, ticketErrors::nameTooLong());
    const std::optional<QString> trimmedNote = trimmedOrNone(note);
    requireLength(trimmedNote, maxLineNoteLength, ticketErrors::noteTooLong(maxLineNoteLength));
    if (unitPrice < Money::zero || unitPrice > maxUnitPrice)
        refuse(ticketErrors::invalidPrice());
    if (vatRateBp && (*vatRateBp < 0 || *vatRateBp > 10000))
        refuse(ticketErrors::invalidVatRate());
    TicketSnapshot snapshot = requireActiveSnapshot(ticketId);
    std::optional<qint64> rate = vatRateBp;
    if (!rate) {
        const QList<ResultRow> rows = m_connection.query(
            QStringLiteral("SELECT p.kdv_rate_bp, c.kdv_rate_bp FROM products p LEFT JOIN categories c ON "
                           "c.id = p.category_id WHERE p.id = ?"),
            {productId});
        if (!rows.isEmpty()) {
            if (!rows.first().at(0).isNull())
                rate = rows.first().at(0).toInteger();
            else if (!rows.first().at(1).isNull())
                rate = rows.first().at(1).toInteger();
        }
    }
    TicketItemsCompanion line;
    line.ticketId = ticketId;
    line.productId = productId;
    line.productNameSnapshot = name;
    line.unitPrice = unitPrice.amountMinor();
    line.quantity = quantity.milli();
    line.kdvRateBp = rate.value_or(1000);
    line.note = trimmedNote;
    line.createdBy = userId.value_or(QString());
    const QString lineId = insertLine(snapshot, line).id;
    storeTotals(snapshot);
    return lineId;
}

void TicketTransaction::changeItemQuantity(const QString& itemId, Quantity quantity)
{
    if (quantity.milli() < 0 || quantity > maxLineQuantity)
        refuse(ticketErrors::invalidQuantity());
    const std::optional<TicketItem> line = m_connection.selectOne(
        m_database.ticketItems(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
        {itemId, m_writer.branchId()});
    if (!line || !isKind(*line, TicketItemKind::normal))
        refuse(ticketErrors::itemNotFound());
    TicketSnapshot snapshot = requireActiveSnapshot(line->ticketId);
    if (line->kitchenStatus != kitchenNew)
        refuse(ticketErrors::itemAlreadySent());
    if (quantity.milli() > 0) {
        TicketItemsCompanion changes;
        changes.quantity = quantity.milli();
        m_writer.recordUpsert(m_connection, m_database.ticketItems(), changes, itemId);
        for (TicketItem& item : snapshot.items) {
            if (item.id == itemId)
                item.quantity = quantity.milli();
        }
    } else {
        m_writer.softDeleteRow(m_connection, m_database.ticketItems(), itemId);
        snapshot.items.removeIf([&itemId](const TicketItem& item) { return item.id == itemId; });
    }
    storeTotals(snapshot);
    settle(snapshot, std::nullopt);
}

void TicketTransaction::correctItem(const QString& itemId,
                                    TicketItemKind kind,
                                    Quantity quantity,
                                    const std::optional<QString>& reason,
                                    const std::optional<QString>& userId,
                                    bool printCancellation,
                                    const std::optional<QString>& approvedBy)
{
    if (kind == TicketItemKind::normal)
        throw InvalidArgument(QStringLiteral("kind"), QStringLiteral("Düzeltme türü NORMAL olamaz"),
                              enumCode(kind));
    requireLength(reason, maxReasonLength, ticketErrors::reasonTooLong());
    const std::optional<TicketItem> stored = m_connection.selectOne(
        m_database.ticketItems(), u"WHERE id = ? AND branch_id = ?", {itemId, m_writer.branchId()});
    if (!stored)
        refuse(ticketErrors::itemNotFound());
    const TicketSnapshot before = requireActiveSnapshot(stored->ticketId);
    // Only a live ordinary line of the ticket can be corrected.
    const TicketItem* line = before.item(itemId);
    if (!line || !isKind(*line, TicketItemKind::normal))
        refuse(ticketErrors::itemNotFound());
    const Quantity remaining = before.effectiveQuantity(*line);
    if (quantity.milli() <= 0 || quantity > remaining)
        refuse(ticketErrors::correctionRange(remaining));

    const bool wasSent = line->kitchenStatus != kitchenNew;
    const bool printsVoid = kind == TicketItemKind::voided && wasSent && printCancellation;
    TicketItemsCompanion correction = sameProductLine(*line, line->ticketId);
    correction.quantity = quantity.milli();
    correction.kind = enumCode(kind);
    // A void of a sent line that is not printed now stays unknown to the kitchen ("NEW"), so that
    // a later whole-order cancellation still cancels that part.
    correction.kitchenStatus =
        kind == TicketItemKind::voided && wasSent && !printCancellation ? kitchenNew : line->kitchenStatus;
    correction.createdBy = userId.value_or(QString());
    correction.voidReason = reason;
    correction.voidApprovedBy = approvedBy;
    correction.sourceItemId = line->id;
    TicketSnapshot after = before;
    const QString correctionId = insertLine(after, correction).id;

    const QString kindCode = enumCode(kind);
    AuditLogsCompanion audit;
    audit.userId = userId;
    audit.approverId = approvedBy;
    audit.action = QStringLiteral("item.") + kindCode.toLower();
    audit.entityType = QStringLiteral("ticket_item");
    audit.entityId = correctionId;
    audit.reason = reason;
    audit.payloadJson = QString::fromUtf8(ValueMap{
        {QStringLiteral("sourceItemId"), line->id},
        {QStringLiteral("quantity"),
         quantity.milli()}}.toJsonText());
    m_writer.recordUpsert(m_connection, m_database.auditLogs(), audit);

    const TicketEventType event = kind == TicketItemKind::gift    ? TicketEventType::itemGift
                                  : kind == TicketItemKind::waste ? TicketEventType::itemWaste
                                                                  : TicketEventType::itemVoid;
    addEvent(line->ticketId, event, userId,
             ValueMap{{QStringLiteral("itemId"), line->id}, {QStringLiteral("quantity"), quantity.milli()}});
    storeTotals(after);
    settle(after, userId);

    if (!printsVoid)
        return;
    const bool anyGift = std::any_of(after.items.begin(), after.items.end(), [](const TicketItem& item) {
        return isKind(item, TicketItemKind::gift);
    });
    if (after.totals.subtotal.isZero() && !anyGift) {
        printCancelledLines(after, userId, {correctionId});
        return;
    }
    enqueueKitchen(before, orderUpdated, {kitchenItemPayload(before, *line, quantity, true)}, now(), userId);
}

// --- Kitchen and bill ---

int TicketTransaction::sendToKitchen(const QString& ticketId, const std::optional<QString>& userId)
{
    const TicketSnapshot snapshot = requireSnapshot(ticketId);
    const QList<TicketItem> lines = snapshot.unsentItems();
    if (lines.isEmpty())
        return 0;
    const qint64 sentAt = now();
    const QList<TicketItem> normal = snapshot.normalItems();
    const bool sentBefore = std::any_of(normal.begin(), normal.end(), [](const TicketItem& line) {
        return line.kitchenStatus != kitchenNew;
    });
    QList<KitchenItemPayload> items;
    items.reserve(lines.size());
    for (const TicketItem& line : lines) {
        TicketItemsCompanion changes;
        changes.kitchenStatus = kitchenSent;
        changes.sentAt = sentAt;
        m_writer.recordUpsert(m_connection, m_database.ticketItems(), changes, line.id);
        items.append(kitchenItemPayload(snapshot, line, Quantity(line.quantity)));
    }
    enqueueKitchen(snapshot, sentBefore ? orderUpdated : orderCreated, items, sentAt, userId);
    addEvent(ticketId, TicketEventType::sentToKitchen, userId,
             ValueMap{{QStringLiteral("count"), qint64(lines.size())}});
    return int(lines.size());
}

bool TicketTransaction::requestBill(const QString& ticketId,
                                    bool requested,
                                    const std::optional<QString>& userId)
{
    const std::optional<Ticket> ticket = ticketRow(ticketId);
    if (!ticket)
        refuse(ticketErrors::ticketNotFound());
    const TicketStatus target = requested ? TicketStatus::billRequested : TicketStatus::open;
    if (!isAllowedTicketTransition(enumByCode<TicketStatus>(ticket->status), target))
        return false;
    TicketsCompanion changes;
    changes.status = enumCode(target);
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    addEvent(ticketId, requested ? TicketEventType::billRequested : TicketEventType::billCancelled, userId);
    return true;
}

// --- Discounts, delivery, customer ---

void TicketTransaction::setDiscount(const QString& ticketId,
                                    std::optional<Money> amount,
                                    const std::optional<QString>& reason,
                                    const std::optional<QString>& userId,
                                    std::optional<qint64> percentBp,
                                    const std::optional<QString>& approvedBy)
{
    requireLength(reason, maxReasonLength, ticketErrors::reasonTooLong());
    TicketSnapshot snapshot = requireActiveSnapshot(ticketId);
    if (percentBp && (*percentBp < 0 || *percentBp > 10000))
        refuse(ticketErrors::invalidDiscount());
    if (!percentBp && amount && (*amount < Money::zero || *amount > snapshot.totals.subtotal))
        refuse(ticketErrors::invalidDiscount());
    for (const TicketDiscount& discount : std::as_const(snapshot.discounts)) {
        if (!discount.ticketItemId)
            m_writer.softDeleteRow(m_connection, m_database.ticketDiscounts(), discount.id);
    }
    snapshot.discounts.removeIf([](const TicketDiscount& discount) { return !discount.ticketItemId; });
    if (percentBp || amount) {
        TicketDiscount discount;
        discount.ticketId = ticketId;
        discount.type = percentBp ? QStringLiteral("PERCENT") : QStringLiteral("AMOUNT");
        discount.value = percentBp ? *percentBp : amount->amountMinor();
        discount.reason = reason;
        discount.approvedBy = approvedBy;
        TicketDiscountsCompanion changes;
        changes.ticketId = discount.ticketId;
        changes.ticketItemId = std::optional<QString>();
        changes.type = discount.type;
        changes.value = discount.value;
        changes.reason = discount.reason;
        changes.approvedBy = discount.approvedBy;
        discount.id = m_writer.recordUpsert(m_connection, m_database.ticketDiscounts(), changes);
        snapshot.discounts.append(discount);

        AuditLogsCompanion audit;
        audit.userId = userId;
        audit.approverId = approvedBy;
        audit.action = QStringLiteral("payment.discount");
        audit.entityType = QStringLiteral("ticket");
        audit.entityId = ticketId;
        audit.reason = reason;
        m_writer.recordUpsert(m_connection, m_database.auditLogs(), audit);
    }
    storeTotals(snapshot);
    settle(snapshot, userId);
}

void TicketTransaction::writeDeliveryDetails(const QString& ticketId,
                                             const std::optional<QString>& address,
                                             const std::optional<QString>& name,
                                             const std::optional<QString>& phone,
                                             bool saveContact)
{
    TicketsCompanion changes;
    changes.deliveryName = boundedDeliveryText(name, maxDeliveryNameLength);
    changes.deliveryPhone = boundedDeliveryText(phone, maxDeliveryPhoneLength);
    changes.deliveryAddress = boundedDeliveryText(address, maxDeliveryAddressLength);
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    if (saveContact)
        DeliveryContactRepository::upsertContact(m_connection, m_database, m_writer, address, name, phone);
}

void TicketTransaction::setDeliveryDetails(const QString& ticketId,
                                           const std::optional<QString>& address,
                                           const std::optional<QString>& name,
                                           const std::optional<QString>& phone,
                                           bool saveContact)
{
    requireActiveTicket(ticketId);
    writeDeliveryDetails(ticketId, address, name, phone, saveContact);
}

void TicketTransaction::setTicketDeliveryName(const QString& ticketId, const std::optional<QString>& name)
{
    requireActiveTicket(ticketId);
    TicketsCompanion changes;
    changes.deliveryName = boundedDeliveryText(name, maxDeliveryNameLength);
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
}

void TicketTransaction::setTicketCustomer(const QString& ticketId,
                                          const std::optional<QString>& customerId,
                                          const std::optional<QString>& userId)
{
    const Ticket ticket = requireActiveTicket(ticketId);
    TicketsCompanion changes;
    changes.customerId = customerId;
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    if (!customerId) {
        addEvent(ticketId, TicketEventType::customerCleared, userId);
        return;
    }
    const std::optional<Customer> customer =
        m_connection.selectOne(m_database.customers(), u"WHERE id = ?", {*customerId});
    if (customer && ticket.type != enumCode(TicketType::dineIn) && !ticket.deliveryName)
        writeDeliveryDetails(ticketId, customer->address, customer->name, customer->phone, true);
    addEvent(ticketId, TicketEventType::customerSet, userId,
             ValueMap{{QStringLiteral("customer"), customer ? SqlValue(customer->name) : SqlValue()}});
}

// --- Moves and merges ---

QString TicketTransaction::moveItems(const ItemQuantities& quantities,
                                     const QString& ticketId,
                                     const QString& targetTableId,
                                     const std::optional<QString>& userId)
{
    QSet<QString> seen;
    for (const auto& [itemId, quantity] : quantities) {
        if (seen.contains(itemId) || quantity.milli() < 0)
            refuse(ticketErrors::invalidSelection());
        seen.insert(itemId);
    }
    const TicketSnapshot source = requireActiveSnapshot(ticketId);
    if (source.paidTotal() > Money::zero)
        refuse(ticketErrors::ticketHasPayments());
    if (source.ticket.tableId == targetTableId)
        refuse(ticketErrors::sameTable());
    requireTable(targetTableId);

    // What moves, decided before anything is written: an empty selection opens no ticket.
    struct Move
    {
        const TicketItem* line;
        Quantity quantity;
        bool whole;
    };
    QList<Move> moves;
    for (const auto& [itemId, quantity] : quantities) {
        const TicketItem* line = source.item(itemId);
        if (!line || !isKind(*line, TicketItemKind::normal) || quantity.milli() < 1)
            continue;
        const Quantity remaining = source.effectiveQuantity(*line);
        if (remaining.milli() < 1)
            continue;
        const Quantity moved = std::min(quantity, remaining);
        moves.append(Move{line, moved, moved == remaining});
    }
    if (moves.isEmpty())
        refuse(ticketErrors::nothingToMove());

    const std::optional<Ticket> existing = activeTicketForTable(targetTableId);
    const QString targetId =
        existing ? existing->id
                 : openTicket(TicketType::dineIn, userId, 1, std::optional<QString>(targetTableId));
    for (const Move& move : moves) {
        const TicketItem& line = *move.line;
        if (move.whole) {
            TicketItemsCompanion changes;
            changes.ticketId = targetId;
            m_writer.recordUpsert(m_connection, m_database.ticketItems(), changes, line.id);
            for (const TicketItem& correction : source.items) {
                if (correction.sourceItemId == line.id)
                    m_writer.recordUpsert(m_connection, m_database.ticketItems(), changes, correction.id);
            }
            continue;
        }
        TicketItemsCompanion shortened;
        shortened.quantity = line.quantity - move.quantity.milli();
        m_writer.recordUpsert(m_connection, m_database.ticketItems(), shortened, line.id);
        TicketItemsCompanion copy = sameProductLine(line, targetId);
        copy.kitchenStatus = line.kitchenStatus;
        copy.note = line.note;
        copy.sentAt = line.sentAt;
        copy.quantity = move.quantity.milli();
        copy.createdBy = userId.value_or(QString());
        const QString copyId = m_writer.recordUpsert(m_connection, m_database.ticketItems(), copy);
        for (const TicketItemModifier& modifier : source.modifiersByItem.value(line.id)) {
            TicketItemModifiersCompanion row;
            row.ticketItemId = copyId;
            row.modifierId = modifier.modifierId;
            row.nameSnapshot = modifier.nameSnapshot;
            row.priceDelta = modifier.priceDelta;
            m_writer.recordUpsert(m_connection, m_database.ticketItemModifiers(), row);
        }
    }
    const qint64 moved = moves.size();
    const std::optional<TicketSnapshot> target = refreshTotals(targetId);
    addEvent(ticketId, TicketEventType::itemsMovedOut, userId,
             ValueMap{{QStringLiteral("count"), moved},
                      {QStringLiteral("to"), textOrNull(tableName(targetTableId))}});
    addEvent(targetId, TicketEventType::itemsMovedIn, userId,
             ValueMap{{QStringLiteral("count"), moved},
                      {QStringLiteral("from"), textOrNull(tableName(source.ticket.tableId))},
                      {QStringLiteral("ticketNo"), target->ticket.ticketNo}});
    // What is left behind is settled when it holds a discount or a gift, else cancelled when empty.
    if (const std::optional<TicketSnapshot> left = refreshTotals(ticketId))
        settle(*left, userId);
    cancelTicket(ticketId, userId);
    return targetId;
}

bool TicketTransaction::mergeTickets(const QString& sourceId,
                                     const QString& targetId,
                                     const std::optional<QString>& userId)
{
    const TicketSnapshot source = requireSnapshot(sourceId);
    const TicketSnapshot target = requireSnapshot(targetId);
    if (sourceId == targetId || !source.isActive() || !target.isActive())
        return false;
    TicketItemsCompanion toTarget;
    toTarget.ticketId = targetId;
    for (const TicketItem& line : source.items)
        m_writer.recordUpsert(m_connection, m_database.ticketItems(), toTarget, line.id);
    for (const TicketDiscount& discount : source.discounts) {
        if (!discount.ticketItemId) {
            m_writer.softDeleteRow(m_connection, m_database.ticketDiscounts(), discount.id);
            continue;
        }
        TicketDiscountsCompanion changes;
        changes.ticketId = targetId;
        m_writer.recordUpsert(m_connection, m_database.ticketDiscounts(), changes, discount.id);
    }
    for (const Payment& payment : source.payments) {
        PaymentsCompanion changes;
        changes.ticketId = targetId;
        m_writer.recordUpsert(m_connection, m_database.payments(), changes, payment.id);
    }
    TicketsCompanion merged;
    merged.status = enumCode(TicketStatus::merged);
    merged.closedAt = now();
    merged.mergedIntoTicketId = targetId;
    m_writer.recordUpsert(m_connection, m_database.tickets(), merged, sourceId);
    TicketsCompanion guests;
    guests.guestCount = target.ticket.guestCount + source.ticket.guestCount;
    m_writer.recordUpsert(m_connection, m_database.tickets(), guests, targetId);
    addEvent(sourceId, TicketEventType::mergedInto, userId,
             ValueMap{{QStringLiteral("ticketNo"), target.ticket.ticketNo}});
    addEvent(targetId, TicketEventType::mergedFrom, userId,
             ValueMap{{QStringLiteral("ticketNo"), source.ticket.ticketNo},
                      {QStringLiteral("table"), textOrNull(tableName(source.ticket.tableId))}});
    refreshTotals(sourceId);
    if (const std::optional<TicketSnapshot> together = refreshTotals(targetId))
        settle(*together, userId);
    return true;
}

bool TicketTransaction::moveTable(const QString& ticketId,
                                  const QString& targetTableId,
                                  const std::optional<QString>& userId)
{
    const std::optional<Ticket> ticket = ticketRow(ticketId);
    if (!ticket)
        refuse(ticketErrors::ticketNotFound());
    if (ticket->tableId == targetTableId)
        refuse(ticketErrors::sameTable());
    requireTable(targetTableId);
    const std::optional<TicketStatus> status = enumByCodeOrNull<TicketStatus>(ticket->status);
    if (!status || !isActiveTicketStatus(*status) || activeTicketForTable(targetTableId))
        return false;
    TicketsCompanion changes;
    changes.type = enumCode(TicketType::dineIn);
    changes.tableId = targetTableId;
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    addEvent(ticketId, TicketEventType::tableMoved, userId,
             ValueMap{{QStringLiteral("from"), textOrNull(tableName(ticket->tableId))},
                      {QStringLiteral("to"), textOrNull(tableName(targetTableId))}});
    return true;
}
