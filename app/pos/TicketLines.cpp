/*
 * Adds, changes and corrects ticket lines inside a TicketTransaction. The operations share one
 * pattern: check the input, load the active ticket's snapshot, write the row, make the same change
 * in the snapshot, store the totals from it, and keep it. Row and snapshot must change together,
 * since the totals come from the snapshot and not from a new read. Reducing a line or correcting
 * it also calls settle(), and keeps the snapshot only if that returns false. The TicketService
 * methods at the end run the free functions through perform().
 */
#include "core/errors/InvalidArgument.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/KitchenPayloads.h"
#include "pos/ModifierSelection.h"
#include "pos/TicketErrors.h"
#include "pos/TicketKitchen.h"
#include "pos/TicketLimits.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "pos/TrimmedText.h"
#include "pos/detail/TicketSteps.h"
#include "sync/SyncWriteContext.h"

#include <algorithm>

// The line operations of TicketService: adding menu and outside lines, changing the quantity of
// an unsent line, and correcting a line by a gift, void or waste.

using namespace posDetail;

namespace {

// For quantities that must exist, so zero is refused. changeItemQuantity does its own check
// because zero means removal there. The upper bound is included: exactly 10 000 units pass.
void requireLineQuantity(Quantity quantity)
{
    if (quantity.milli() <= 0 || quantity > maxLineQuantity)
        refuse(ticketErrors::invalidQuantity());
}

// The VAT rate of a category, deleted or not; none without a row.
std::optional<qint64> categoryRate(TicketTransaction& t, const QString& categoryId)
{
    // The lookup does not filter deleted rows, so a product whose category was removed still gets
    // that category's rate.
    const std::optional<MenuCategory> category =
        t.connection().selectOne(t.database().categories(), u"WHERE id = ?", {categoryId});
    return category ? std::optional<qint64>(category->kdvRateBp) : std::nullopt;
}

} // namespace

// Adds a menu product to a ticket and returns the id of the line that holds it, which may be an
// existing line. Of the product, portion and modifiers passed in, only the ids are used for the
// lookup, apart from a modifier's display name. A refusal anywhere leaves through refuse(), which
// does not return; the code after each check relies on that when it dereferences the row.
QString addCartItem(TicketTransaction& t,
                    const std::optional<ProductPortion>& portion,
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
    TicketSnapshot snapshot = t.requireActiveSnapshot(ticketId);
    // The catalog rows as stored now: a line is priced from the menu, not from what a screen
    // happened to hold.
    const std::optional<Product> stored = t.connection().selectOne(
        t.database().products(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
        {product.id, t.writer().branchId()});
    if (!stored)
        refuse(ticketErrors::productNotFound());
    std::optional<ProductPortion> storedPortion;
    if (portion) {
        // The product id is part of the condition, so a portion cannot be combined with a product
        // it does not belong to and bring in that other product's price.
        storedPortion = t.connection().selectOne(t.database().productPortions(),
                                                 u"WHERE id = ? AND product_id = ? AND deleted_at IS NULL",
                                                 {portion->id, stored->id});
        if (!storedPortion)
            refuse(ticketErrors::portionNotFound());
    }
    // A chosen portion replaces the base price and is not added to it. This sum is used for the
    // range check only; the line stores the price without modifiers.
    Money unitValue(storedPortion ? storedPortion->price : stored->basePrice);
    QList<Modifier> chosen;
    for (const ModifierChoice& choice : modifiers) {
        std::optional<Modifier> modifier = t.connection().selectOne(
            t.database().modifiers(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
            {choice.id, t.writer().branchId()});
        if (!modifier)
            refuse(ticketErrors::modifierNotFound());
        unitValue = unitValue.plus(Money(modifier->priceDelta));
        chosen.append(std::move(*modifier));
    }
    // Checked once after all modifiers, because a single negative one may take the sum below zero
    // before another lifts it again. With 100.00 and modifiers of +15.00 and -5.00 the value
    // checked is 110.00.
    if (unitValue < Money::zero || unitValue > maxUnitPrice)
        refuse(ticketErrors::invalidPrice());

    if (modifiers.isEmpty() && !trimmedNote) {
        // An identical unsent line without note and modifiers takes the quantity.
        for (TicketItem& candidate : snapshot.items) {
            // A line qualifies only if it is ordinary, unsent, of the same product and portion,
            // and has neither note nor modifiers. Merging into a sent line would raise a quantity
            // the kitchen has already been told.
            if (!isKind(candidate, TicketItemKind::normal) || !isUnsent(candidate) ||
                candidate.productId != stored->id || candidate.note ||
                candidate.portionId !=
                    (storedPortion ? std::optional<QString>(storedPortion->id) : std::nullopt) ||
                snapshot.modifiersByItem.contains(candidate.id))
                continue;
            // The sum is checked again, since two valid quantities can exceed the limit together.
            // For example 1.5 units plus 2 give 3500 thousandths, which is stored in the row and
            // in the snapshot.
            const Quantity merged = Quantity(candidate.quantity).plus(quantity);
            if (merged > maxLineQuantity)
                refuse(ticketErrors::invalidQuantity());
            TicketItemsCompanion changes;
            changes.quantity = merged.milli();
            t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes, candidate.id);
            candidate.quantity = merged.milli();
            t.storeTotals(snapshot);
            t.keepSnapshot(snapshot);
            return candidate.id;
        }
    }

    // The rate comes from the product, else from its category, else it is 1000 basis points, which
    // is 10%. A product rate of 0 is a real value and stops the search; only an absent one moves
    // on.
    std::optional<qint64> rate = stored->kdvRateBp;
    if (!rate)
        rate = categoryRate(t, stored->categoryId);
    TicketItemsCompanion line;
    line.ticketId = ticketId;
    line.productId = stored->id;
    line.portionId = storedPortion ? std::optional<QString>(storedPortion->id) : std::nullopt;
    line.productNameSnapshot = stored->name;
    line.portionNameSnapshot = storedPortion ? std::optional<QString>(storedPortion->name) : std::nullopt;
    // The price is stored without modifiers because their price differences go into rows of their
    // own below. Storing the sum here would count them twice.
    line.unitPrice = storedPortion ? storedPortion->price : stored->basePrice;
    line.quantity = quantity.milli();
    line.kdvRateBp = rate.value_or(1000);
    line.note = trimmedNote;
    line.createdBy = userId.value_or(QString());
    const QString lineId = t.insertLine(snapshot, line).id;
    // chosen and modifiers share one index: the loop above appended exactly one row per choice, in
    // order, or refused. Skipping a choice there would attach names to the wrong modifiers here.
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
        // No id is passed, so this creates a row, and stampNew completes the local copy from the
        // result. The copy must be in the snapshot before storeTotals, or the modifiers would be
        // missing from the totals.
        t.stampNew(row, t.writer().recordUpsert(t.connection(), t.database().ticketItemModifiers(), changes));
        snapshot.modifiersByItem[lineId].append(row);
    }
    t.storeTotals(snapshot);
    t.keepSnapshot(snapshot);
    return lineId;
}

// Adds a line whose name and price come from the caller and not from the catalog. The product may
// be unknown: it is looked up only to find a VAT rate. Unlike addCartItem this always inserts a
// new line and never merges into an equal one.
QString addExternalItem(TicketTransaction& t,
                        const QString& ticketId,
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
    // The rate is in basis points, so 10000 is 100% and both ends are allowed. An explicit 0 is
    // kept as given and does not fall back to the product's rate.
    if (vatRateBp && (*vatRateBp < 0 || *vatRateBp > 10000))
        refuse(ticketErrors::invalidVatRate());
    TicketSnapshot snapshot = t.requireActiveSnapshot(ticketId);
    std::optional<qint64> rate = vatRateBp;
    if (!rate) {
        // The lookup filters neither by branch nor by deletion, because it serves only to find a
        // rate. If the product is missing, or neither it nor its category gives one, the line gets
        // 1000 basis points, or 10%.
        if (const std::optional<Product> product =
                t.connection().selectOne(t.database().products(), u"WHERE id = ?", {productId}))
            rate = product->kdvRateBp ? product->kdvRateBp : categoryRate(t, product->categoryId);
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
    const QString lineId = t.insertLine(snapshot, line).id;
    t.storeTotals(snapshot);
    t.keepSnapshot(snapshot);
    return lineId;
}

namespace {

// Sets the new quantity of an unsent line, not a difference. Zero removes the line, and a negative
// value is refused.
void changeItemQuantity(TicketTransaction& t, const QString& itemId, Quantity quantity)
{
    if (quantity.milli() < 0 || quantity > maxLineQuantity)
        refuse(ticketErrors::invalidQuantity());
    const std::optional<TicketItem> line = t.connection().selectOne(
        t.database().ticketItems(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
        {itemId, t.writer().branchId()});
    if (!line || !isKind(*line, TicketItemKind::normal))
        refuse(ticketErrors::itemNotFound());
    TicketSnapshot snapshot = t.requireActiveSnapshot(line->ticketId);
    // A sent line must keep its row as it is, because the kitchen works from that quantity. This
    // also protects it from being removed by a quantity of zero.
    if (!isUnsent(*line))
        refuse(ticketErrors::itemAlreadySent());
    if (quantity.milli() > 0) {
        TicketItemsCompanion changes;
        changes.quantity = quantity.milli();
        t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes, itemId);
        for (TicketItem& item : snapshot.items) {
            if (item.id == itemId)
                item.quantity = quantity.milli();
        }
    } else {
        t.writer().softDeleteRow(t.connection(), t.database().ticketItems(), itemId);
        // The removed line must leave the snapshot as well, or storeTotals would go on charging
        // for it.
        snapshot.items.removeIf([&itemId](const TicketItem& item) { return item.id == itemId; });
    }
    t.storeTotals(snapshot);
    // A smaller total may already be covered by what was paid, so the ticket is offered for
    // settling after each change. No user is passed on here, as this operation is not given one.
    if (!t.settle(snapshot, std::nullopt))
        t.keepSnapshot(snapshot);
}

} // namespace

// Records a gift, void or waste as a new row that points to the original line; the original row is
// not modified. The same transaction stores the correction, an audit entry, a history event and
// the new totals, and then any kitchen job. What is left of a line is therefore worked out from
// its corrections.
void correctItem(TicketTransaction& t,
                 const QString& itemId,
                 TicketItemKind kind,
                 Quantity quantity,
                 const std::optional<QString>& reason,
                 const std::optional<QString>& userId,
                 bool printCancellation,
                 const std::optional<QString>& approvedBy)
{
    // A wrong kind is a mistake of the calling code and not something a user can put right, so it
    // throws InvalidArgument instead of refusing.
    if (kind == TicketItemKind::normal)
        throw InvalidArgument(QStringLiteral("kind"), QStringLiteral("Düzeltme türü NORMAL olamaz"),
                              enumCode(kind));
    requireLength(reason, maxReasonLength, ticketErrors::reasonTooLong());
    // This read only leads to the ticket, so it accepts deleted rows too. Whether the line is live
    // is decided by the snapshot below.
    const std::optional<TicketItem> stored = t.connection().selectOne(
        t.database().ticketItems(), u"WHERE id = ? AND branch_id = ?", {itemId, t.writer().branchId()});
    if (!stored)
        refuse(ticketErrors::itemNotFound());
    const TicketSnapshot before = t.requireActiveSnapshot(stored->ticketId);
    // Only a live ordinary line of the ticket can be corrected.
    const TicketItem* line = before.item(itemId);
    if (!line || !isKind(*line, TicketItemKind::normal))
        refuse(ticketErrors::itemNotFound());
    // The limit is what earlier corrections have left, not the ordered quantity. If 3 units were
    // ordered and 2 remain, 2 is accepted and 2.5 is refused with the remaining amount in the
    // message.
    const Quantity remaining = before.effectiveQuantity(*line);
    if (quantity.milli() <= 0 || quantity > remaining)
        refuse(ticketErrors::correctionRange(remaining));

    const bool wasSent = !isUnsent(*line);
    // Only a void of a sent line can need a cancellation slip. Gifts and waste print nothing here,
    // and of an unsent line the kitchen knows nothing.
    const bool printsVoid = kind == TicketItemKind::voided && wasSent && printCancellation;
    TicketItemsCompanion correction = sameProductLine(*line, line->ticketId);
    correction.quantity = quantity.milli();
    correction.kind = enumCode(kind);
    // A void of a sent line that is not printed now stays unknown to the kitchen ("NEW"), so that
    // a later whole-order cancellation still cancels that part.
    correction.kitchenStatus = kind == TicketItemKind::voided && wasSent && !printCancellation
                                   ? enumCode(KitchenStatus::unsent)
                                   : line->kitchenStatus;
    correction.createdBy = userId.value_or(QString());
    correction.voidReason = reason;
    correction.voidApprovedBy = approvedBy;
    correction.sourceItemId = line->id;
    // A separate copy is changed because the line pointer refers into before, which must stay as
    // it was. The kitchen payload at the end is also built from the state before the correction.
    TicketSnapshot after = before;
    const QString correctionId = t.insertLine(after, correction).id;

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
    t.writer().recordUpsert(t.connection(), t.database().auditLogs(), audit);

    // Anything other than gift or waste counts as a void. That holds because the normal kind was
    // rejected at the top; a new kind would need its own branch here.
    const TicketEventType event = kind == TicketItemKind::gift    ? TicketEventType::itemGift
                                  : kind == TicketItemKind::waste ? TicketEventType::itemWaste
                                                                  : TicketEventType::itemVoid;
    t.addEvent(
        line->ticketId, event, userId,
        ValueMap{{QStringLiteral("itemId"), line->id}, {QStringLiteral("quantity"), quantity.milli()}});
    t.storeTotals(after);
    if (!t.settle(after, userId))
        t.keepSnapshot(after);

    if (!printsVoid)
        return;
    const bool anyGift = std::any_of(after.items.begin(), after.items.end(), [](const TicketItem& item) {
        return isKind(item, TicketItemKind::gift);
    });
    // If nothing of value is left, the void has emptied the whole order and the kitchen gets a
    // full cancellation. A ticket of gifts also has a zero subtotal, but its items were not
    // cancelled, so any gift rules this out.
    if (after.totals.subtotal.isZero() && !anyGift) {
        // The new void is already stored as sent but not yet printed, so it is named as an
        // exception. Otherwise voiding both units of a 2-unit line would count as already
        // cancelled, leave 0 open and print nothing for that line.
        printCancelledLines(t, after, userId, {correctionId});
        return;
    }
    // With other items still on the ticket, only the part voided now is reported as cancelled, as
    // an update of the order.
    enqueueKitchen(t, before, kitchenEvent::updated, {kitchenItemPayload(before, *line, quantity, true)},
                   t.now(), userId);
}

QCoro::Task<Result<QString>> TicketService::addCartItem(std::optional<ProductPortion> portion,
                                                        Product product,
                                                        QString ticketId,
                                                        std::optional<QString> userId,
                                                        std::optional<QString> note,
                                                        Quantity quantity,
                                                        QList<ModifierChoice> modifiers)
{
    return perform<QString>([=](TicketTransaction& t) {
        // The modifier selection is checked here and not in the free function. Code that calls
        // ::addCartItem directly skips this and has to run the check itself if it needs it.
        checkModifierSelection(t.connection(), t.database(), product, modifiers);
        return ::addCartItem(t, portion, product, ticketId, userId, note, quantity, modifiers);
    });
}

QCoro::Task<Result<void>> TicketService::setItemNote(QString itemId, QString note)
{
    return perform<void>([=](TicketTransaction& t) {
        const std::optional<TicketItem> line = t.connection().selectOne(
            t.database().ticketItems(), u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
            {itemId, t.writer().branchId()});
        if (!line || !isKind(*line, TicketItemKind::normal))
            refuse(ticketErrors::itemNotFound());
        (void)t.requireActiveSnapshot(line->ticketId);
        // The note may change only until the line is sent, like the quantity. A note does not
        // affect any price, so no totals are stored here.
        if (!isUnsent(*line))
            refuse(ticketErrors::itemAlreadySent());
        const std::optional<QString> trimmed = trimmedOrNone(note);
        // The limit applies to the trimmed text, so spaces around a note do not count towards the
        // 200 characters.
        requireLength(trimmed, maxLineNoteLength, ticketErrors::noteTooLong(maxLineNoteLength));
        TicketItemsCompanion changes;
        changes.note = trimmed;
        t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes, itemId);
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
        return ::addExternalItem(t, ticketId, productId, name, quantity, unitPrice, userId, vatRateBp, note);
    });
}

QCoro::Task<Result<void>> TicketService::changeItemQuantity(QString itemId, Quantity quantity)
{
    return perform<void>([=](TicketTransaction& t) { ::changeItemQuantity(t, itemId, quantity); });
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
        ::correctItem(t, itemId, kind, quantity, reason, userId, printCancellation, approvedBy);
    });
}
