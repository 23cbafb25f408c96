#include "pos/TicketErrors.h"

#include "pos/TicketLimits.h"

namespace ticketErrors {

namespace {

UserError error(const char* code, const QString& turkish, const QString& english)
{
    return UserError{QString::fromLatin1(code), turkish, english};
}

} // namespace

UserError ticketNotFound()
{
    return error("TICKET_NOT_FOUND", QStringLiteral("Adisyon bulunamadı"),
                 QStringLiteral("Ticket not found"));
}

UserError ticketNotActive()
{
    return error("TICKET_NOT_ACTIVE", QStringLiteral("Adisyon aktif değil"),
                 QStringLiteral("This ticket is no longer open"));
}

UserError itemNotFound()
{
    return error("ITEM_NOT_FOUND", QStringLiteral("Adisyon kalemi bulunamadı"),
                 QStringLiteral("Ticket line not found"));
}

UserError invalidQuantity()
{
    const QString most = maxLineQuantity.toString();
    return error("INVALID_QUANTITY", QStringLiteral("Miktar 0'dan büyük ve en fazla %1 olmalı").arg(most),
                 QStringLiteral("The quantity must be above 0 and at most %1").arg(most));
}

UserError productNotFound()
{
    return error("PRODUCT_NOT_FOUND", QStringLiteral("Ürün bulunamadı"), QStringLiteral("Product not found"));
}

UserError portionNotFound()
{
    return error("PORTION_NOT_FOUND", QStringLiteral("Bu ürünün böyle bir porsiyonu yok"),
                 QStringLiteral("This product has no such portion"));
}

UserError modifierNotFound()
{
    return error("MODIFIER_NOT_FOUND", QStringLiteral("Seçenek bulunamadı"),
                 QStringLiteral("Option not found"));
}

UserError invalidPrice()
{
    const QString most = maxUnitPrice.toString();
    return error("INVALID_PRICE", QStringLiteral("Birim fiyat 0 ile %1 arasında olmalı").arg(most),
                 QStringLiteral("The unit price must be between 0 and %1").arg(most));
}

UserError invalidDiscount()
{
    return error("INVALID_DISCOUNT", QStringLiteral("İndirim 0 ile adisyon tutarı arasında olmalı"),
                 QStringLiteral("The discount must be between 0 and the ticket amount"));
}

UserError invalidVatRate()
{
    return error("INVALID_VAT_RATE", QStringLiteral("KDV oranı %0 ile %100 arasında olmalı"),
                 QStringLiteral("The VAT rate must be between 0% and 100%"));
}

UserError invalidGuestCount()
{
    return error("INVALID_GUEST_COUNT",
                 QStringLiteral("Kişi sayısı 1 ile %1 arasında olmalı").arg(maxGuestCount),
                 QStringLiteral("The guest count must be between 1 and %1").arg(maxGuestCount));
}

UserError invalidSelection()
{
    return error("INVALID_SELECTION", QStringLiteral("Bir kalem seçimde birden fazla kez geçiyor"),
                 QStringLiteral("A line appears more than once in the selection"));
}

UserError nothingToMove()
{
    return error("NOTHING_TO_MOVE", QStringLiteral("Taşınacak kalem seçilmedi"),
                 QStringLiteral("No line was chosen to move"));
}

UserError correctionRange(Quantity remaining)
{
    return error(
        "CORRECTION_RANGE",
        QStringLiteral("Düzeltme miktarı 0 ile ") + remaining.toString() + QStringLiteral(" arasında olmalı"),
        QStringLiteral("The corrected quantity must be above 0 and at most ") + remaining.toString());
}

UserError itemAlreadySent()
{
    return error("ITEM_ALREADY_SENT",
                 QStringLiteral("Mutfağa gönderilmiş kalemin adedi değiştirilemez; iptal kullanın"),
                 QStringLiteral("A line sent to the kitchen keeps its quantity; void it instead"));
}

UserError ticketHasPayments()
{
    return error("TICKET_HAS_PAYMENTS", QStringLiteral("Ödeme alınmış adisyondan kalem taşınamaz"),
                 QStringLiteral("Lines cannot be moved off a ticket that has payments"));
}

UserError paidAboveTotal()
{
    return error(
        "PAID_ABOVE_TOTAL",
        QStringLiteral("Bu değişiklik adisyonu ödenen tutarın altına düşürür; önce ödemeyi geri alın"),
        QStringLiteral("This change would leave the ticket worth less than what was paid; take the "
                       "payment back first"));
}

UserError nameTooLong()
{
    return error("NAME_TOO_LONG",
                 QStringLiteral("Ürün adı en fazla %1 karakter olabilir").arg(maxLineNameLength),
                 QStringLiteral("The item name can be at most %1 characters").arg(maxLineNameLength));
}

UserError noteTooLong(qsizetype limit)
{
    return error("NOTE_TOO_LONG", QStringLiteral("Not en fazla %1 karakter olabilir").arg(limit),
                 QStringLiteral("The note can be at most %1 characters").arg(limit));
}

UserError reasonTooLong()
{
    return error("REASON_TOO_LONG",
                 QStringLiteral("Açıklama en fazla %1 karakter olabilir").arg(maxReasonLength),
                 QStringLiteral("The reason can be at most %1 characters").arg(maxReasonLength));
}

UserError deliveryDetailsTooLong()
{
    return error(
        "DELIVERY_DETAILS_TOO_LONG",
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
    return error("SAME_TABLE", QStringLiteral("Hedef masa kaynakla aynı"),
                 QStringLiteral("The target table is the ticket's own table"));
}

UserError tableNotFound()
{
    return error("TABLE_NOT_FOUND", QStringLiteral("Masa bulunamadı"), QStringLiteral("Table not found"));
}

UserError sectionNotFound()
{
    return error("SECTION_NOT_FOUND", QStringLiteral("Bölüm bulunamadı"),
                 QStringLiteral("Section not found"));
}

UserError customerNotFound()
{
    return error("CUSTOMER_NOT_FOUND", QStringLiteral("Cari bulunamadı"),
                 QStringLiteral("Customer not found"));
}

UserError floorNameRequired()
{
    return error("FLOOR_NAME_REQUIRED", QStringLiteral("Bu alan zorunlu"),
                 QStringLiteral("This field is required"));
}

UserError floorNameTooLong()
{
    return error("FLOOR_NAME_TOO_LONG", QStringLiteral("En fazla %1 karakter").arg(maxFloorNameLength),
                 QStringLiteral("At most %1 characters").arg(maxFloorNameLength));
}

UserError duplicateSectionName()
{
    return error("DUPLICATE_SECTION_NAME", QStringLiteral("Bu adda bir bölüm zaten var"),
                 QStringLiteral("A section with this name already exists"));
}

UserError duplicateTableName(const QString& name)
{
    return error("DUPLICATE_TABLE_NAME", QStringLiteral("Bu bölümde %1 adlı bir masa zaten var").arg(name),
                 QStringLiteral("This section already has a table named %1").arg(name));
}

UserError invalidSeats()
{
    return error("INVALID_SEATS", QStringLiteral("Kişi sayısı 1 ile %1 arasında olmalı").arg(maxTableSeats),
                 QStringLiteral("Seats must be between 1 and %1").arg(maxTableSeats));
}

UserError bulkCountTooHigh()
{
    return error("BULK_COUNT_TOO_HIGH", QStringLiteral("Tek seferde en fazla 200 masa eklenebilir"),
                 QStringLiteral("At most 200 tables can be added at once"));
}

UserError tableHasActiveTicket()
{
    return error("TABLE_HAS_ACTIVE_TICKET",
                 QStringLiteral("Masada açık adisyon var; önce adisyonu kapatın veya taşıyın"),
                 QStringLiteral("The table has an open ticket; close or move it first"));
}

UserError sectionHasActiveTicket()
{
    return error("SECTION_HAS_ACTIVE_TICKET",
                 QStringLiteral("Bölümdeki bir masada açık adisyon var; önce adisyonu kapatın veya taşıyın"),
                 QStringLiteral("A table of this section has an open ticket; close or move it first"));
}

UserError ticketLocked(const QString& holderName)
{
    return error("TICKET_LOCKED",
                 QStringLiteral("Bu adisyonda şu an ") + holderName +
                     QStringLiteral(" işlem yapıyor. Biraz sonra tekrar deneyin."),
                 holderName + QStringLiteral(" is working on this ticket right now. Try again shortly."));
}

} // namespace ticketErrors
