/*
 * Each function pairs one TicketRefusalCode with a Turkish and an English text and hands the three
 * to refusal(), Turkish before English. Building the error stops nothing by itself: an operation
 * passes it to refuse(), or to requireLength() together with the text to be measured. Most bounds
 * quoted in the texts are read from TicketLimits.h, the constants the line operations also compare
 * with, so changing one there moves the check and its message together. The functions keep no
 * state, and only a few take a value that is known at the moment of refusal.
 */
#include "pos/TicketErrors.h"

#include "core/errors/RefusalCode.h"
#include "pos/TicketLimits.h"
#include "pos/TicketRefusalCode.h"

namespace ticketErrors {

UserError ticketNotFound()
{
    return refusal(TicketRefusalCode::ticketNotFound, QStringLiteral("Adisyon bulunamadı"),
                   QStringLiteral("Ticket not found"));
}

UserError ticketNotActive()
{
    return refusal(TicketRefusalCode::ticketNotActive, QStringLiteral("Adisyon aktif değil"),
                   QStringLiteral("This ticket is no longer open"));
}

// The line operations also use this for a row that exists but is a gift, void or waste: only
// ordinary lines can be edited or corrected, so such a row counts as not found.
UserError itemNotFound()
{
    return refusal(TicketRefusalCode::itemNotFound, QStringLiteral("Adisyon kalemi bulunamadı"),
                   QStringLiteral("Ticket line not found"));
}

// Covers more than the typed number. When addCartItem merges into an existing line, the sum is
// checked too, so adding 2 000 units to a line of 9 000 is refused although both parts are allowed
// alone.
UserError invalidQuantity()
{
    // The limit is held in thousandths, 10'000'000 for 10 000 units, and toString() turns it into
    // the text shared by both languages.
    const QString most = maxLineQuantity.toString();
    return refusal(TicketRefusalCode::invalidQuantity,
                   QStringLiteral("Miktar 0'dan büyük ve en fazla %1 olmalı").arg(most),
                   QStringLiteral("The quantity must be above 0 and at most %1").arg(most));
}

// addCartItem answers with this for a product that is deleted or belongs to another branch, not
// just for an unknown id.
UserError productNotFound()
{
    return refusal(TicketRefusalCode::productNotFound, QStringLiteral("Ürün bulunamadı"),
                   QStringLiteral("Product not found"));
}

// The portion is looked up together with its product, so an existing portion of a different
// product ends here as well.
UserError portionNotFound()
{
    return refusal(TicketRefusalCode::portionNotFound, QStringLiteral("Bu ürünün böyle bir porsiyonu yok"),
                   QStringLiteral("This product has no such portion"));
}

UserError modifierNotFound()
{
    return refusal(TicketRefusalCode::modifierNotFound, QStringLiteral("Seçenek bulunamadı"),
                   QStringLiteral("Option not found"));
}

// For a menu line the price meant here is the unit price with its modifiers added. A cheap product
// with a large negative modifier can therefore be refused although its own price is valid; exactly
// 0 is accepted.
UserError invalidPrice()
{
    const QString most = maxUnitPrice.toString();
    return refusal(TicketRefusalCode::invalidPrice,
                   QStringLiteral("Birim fiyat 0 ile %1 arasında olmalı").arg(most),
                   QStringLiteral("The unit price must be between 0 and %1").arg(most));
}

UserError invalidDiscount()
{
    return refusal(TicketRefusalCode::invalidDiscount,
                   QStringLiteral("İndirim 0 ile adisyon tutarı arasında olmalı"),
                   QStringLiteral("The discount must be between 0 and the ticket amount"));
}

UserError invalidVatRate()
{
    // The percent signs are plain text because .arg() is not called on these strings. Adding an
    // .arg() would make Qt read sequences such as %10 as place markers and garble the range.
    return refusal(TicketRefusalCode::invalidVatRate, QStringLiteral("KDV oranı %0 ile %100 arasında olmalı"),
                   QStringLiteral("The VAT rate must be between 0% and 100%"));
}

UserError invalidGuestCount()
{
    // Only the upper bound is a place marker; the lower bound 1 is written into the text. With
    // maxGuestCount at 999 the English text reads "between 1 and 999".
    return refusal(TicketRefusalCode::invalidGuestCount,
                   QStringLiteral("Kişi sayısı 1 ile %1 arasında olmalı").arg(maxGuestCount),
                   QStringLiteral("The guest count must be between 1 and %1").arg(maxGuestCount));
}

UserError invalidSelection()
{
    return refusal(TicketRefusalCode::invalidSelection,
                   QStringLiteral("Bir kalem seçimde birden fazla kez geçiyor"),
                   QStringLiteral("A line appears more than once in the selection"));
}

UserError nothingToMove()
{
    return refusal(TicketRefusalCode::nothingToMove, QStringLiteral("Taşınacak kalem seçilmedi"),
                   QStringLiteral("No line was chosen to move"));
}

// The bound is a parameter because it belongs to one line at one moment: what is left of it after
// earlier corrections. correctItem passes the same value it has just compared with.
UserError correctionRange(Quantity remaining)
{
    return refusal(
        TicketRefusalCode::correctionRange,
        QStringLiteral("Düzeltme miktarı 0 ile ") + remaining.toString() + QStringLiteral(" arasında olmalı"),
        QStringLiteral("The corrected quantity must be above 0 and at most ") + remaining.toString());
}

// The quantity of a line is editable only while the line is unsent. After that correctItem is the
// way to reduce it, which adds a correction row and leaves the original quantity as it was.
UserError itemAlreadySent()
{
    return refusal(TicketRefusalCode::itemAlreadySent,
                   QStringLiteral("Mutfağa gönderilmiş kalemin adedi değiştirilemez; iptal kullanın"),
                   QStringLiteral("A line sent to the kitchen keeps its quantity; void it instead"));
}

UserError ticketHasPayments()
{
    return refusal(TicketRefusalCode::ticketHasPayments,
                   QStringLiteral("Ödeme alınmış adisyondan kalem taşınamaz"),
                   QStringLiteral("Lines cannot be moved off a ticket that has payments"));
}

UserError paidAboveTotal()
{
    return refusal(
        TicketRefusalCode::paidAboveTotal,
        QStringLiteral("Bu değişiklik adisyonu ödenen tutarın altına düşürür; önce ödemeyi geri alın"),
        QStringLiteral("This change would leave the ticket worth less than what was paid; take the "
                       "payment back first"));
}

UserError nameTooLong()
{
    return refusal(TicketRefusalCode::nameTooLong,
                   QStringLiteral("Ürün adı en fazla %1 karakter olabilir").arg(maxLineNameLength),
                   QStringLiteral("The item name can be at most %1 characters").arg(maxLineNameLength));
}

// The limit is passed in because notes have different bounds: 200 characters on a line, 1000 on a
// ticket. Pass the same constant that the check uses, or the message will state a wrong limit.
UserError noteTooLong(qsizetype limit)
{
    return refusal(TicketRefusalCode::noteTooLong,
                   QStringLiteral("Not en fazla %1 karakter olabilir").arg(limit),
                   QStringLiteral("The note can be at most %1 characters").arg(limit));
}

UserError reasonTooLong()
{
    return refusal(TicketRefusalCode::reasonTooLong,
                   QStringLiteral("Açıklama en fazla %1 karakter olabilir").arg(maxReasonLength),
                   QStringLiteral("The reason can be at most %1 characters").arg(maxReasonLength));
}

UserError deliveryDetailsTooLong()
{
    // Each .arg() fills the lowest-numbered marker still left, so the calls must stay in the order
    // name, phone, address. With the present limits that gives 200, 50 and 500; swapping two calls
    // would still compile and quote the wrong limits.
    return refusal(
        TicketRefusalCode::deliveryDetailsTooLong,
        QStringLiteral("Teslimat bilgileri çok uzun: ad en fazla %1, telefon %2, adres %3 karakter olabilir")
            .arg(maxDeliveryNameLength)
            .arg(maxDeliveryPhoneLength)
            .arg(maxDeliveryAddressLength),
        QStringLiteral("The delivery details are too long: the name can be at most %1 characters, the "
                       "phone %2, the address %3")
            .arg(maxDeliveryNameLength)
            .arg(maxDeliveryPhoneLength)
            .arg(maxDeliveryAddressLength));
}

UserError sameTable()
{
    return refusal(TicketRefusalCode::sameTable, QStringLiteral("Hedef masa kaynakla aynı"),
                   QStringLiteral("The target table is the ticket's own table"));
}

UserError tableNotFound()
{
    return refusal(TicketRefusalCode::tableNotFound, QStringLiteral("Masa bulunamadı"),
                   QStringLiteral("Table not found"));
}

UserError sectionNotFound()
{
    return refusal(TicketRefusalCode::sectionNotFound, QStringLiteral("Bölüm bulunamadı"),
                   QStringLiteral("Section not found"));
}

UserError customerNotFound()
{
    return refusal(TicketRefusalCode::customerNotFound, QStringLiteral("Cari bulunamadı"),
                   QStringLiteral("Customer not found"));
}

// The text names no field because section names and table names share this refusal, as they share
// the length bound below.
UserError floorNameRequired()
{
    return refusal(TicketRefusalCode::floorNameRequired, QStringLiteral("Bu alan zorunlu"),
                   QStringLiteral("This field is required"));
}

UserError floorNameTooLong()
{
    return refusal(TicketRefusalCode::floorNameTooLong,
                   QStringLiteral("En fazla %1 karakter").arg(maxFloorNameLength),
                   QStringLiteral("At most %1 characters").arg(maxFloorNameLength));
}

UserError duplicateSectionName()
{
    return refusal(TicketRefusalCode::duplicateSectionName, QStringLiteral("Bu adda bir bölüm zaten var"),
                   QStringLiteral("A section with this name already exists"));
}

// The name is shown to the user as passed in. It goes through a single .arg() per text, so a table
// name that itself contains "%1" is not expanded again.
UserError duplicateTableName(const QString& name)
{
    return refusal(TicketRefusalCode::duplicateTableName,
                   QStringLiteral("Bu bölümde %1 adlı bir masa zaten var").arg(name),
                   QStringLiteral("This section already has a table named %1").arg(name));
}

UserError invalidSeats()
{
    return refusal(TicketRefusalCode::invalidSeats,
                   QStringLiteral("Kişi sayısı 1 ile %1 arasında olmalı").arg(maxTableSeats),
                   QStringLiteral("Seats must be between 1 and %1").arg(maxTableSeats));
}

UserError bulkCountTooHigh()
{
    // The number is written out in both texts here and not read from TicketLimits.h, so a change
    // of the bulk limit has to be made in these strings too.
    return refusal(TicketRefusalCode::bulkCountTooHigh,
                   QStringLiteral("Tek seferde en fazla 200 masa eklenebilir"),
                   QStringLiteral("At most 200 tables can be added at once"));
}

UserError tableHasActiveTicket()
{
    return refusal(TicketRefusalCode::tableHasActiveTicket,
                   QStringLiteral("Masada açık adisyon var; önce adisyonu kapatın veya taşıyın"),
                   QStringLiteral("The table has an open ticket; close or move it first"));
}

UserError sectionHasActiveTicket()
{
    return refusal(
        TicketRefusalCode::sectionHasActiveTicket,
        QStringLiteral("Bölümdeki bir masada açık adisyon var; önce adisyonu kapatın veya taşıyın"),
        QStringLiteral("A table of this section has an open ticket; close or move it first"));
}

UserError ticketLocked(const QString& holderName)
{
    // The name stands in the middle of the Turkish sentence and at the start of the English one,
    // so each text is joined on its own. Joining instead of using .arg() leaves percent signs in a
    // name untouched.
    return refusal(TicketRefusalCode::ticketLocked,
                   QStringLiteral("Bu adisyonda şu an ") + holderName +
                       QStringLiteral(" işlem yapıyor. Biraz sonra tekrar deneyin."),
                   holderName + QStringLiteral(" is working on this ticket right now. Try again shortly."));
}

} // namespace ticketErrors
