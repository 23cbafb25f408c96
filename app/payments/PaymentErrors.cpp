/*
 * Builds the refusals that the payment code hands out, pairing a PaymentRefusal code with a
 * Turkish and an English text. The functions only create the value; the caller decides what to do
 * with it, as PaymentService.cpp does by passing it to refuse(). The limits named in the texts
 * come from PaymentLimits.h, so a changed limit changes the message too.
 */
#include "payments/PaymentErrors.h"

#include "payments/PaymentLimits.h"
#include "payments/PaymentRefusal.h"

namespace paymentErrors {

// tryParseMoneyField's companion check uses the same code with another text, so the code alone
// does not identify the message.
UserError invalidAmount()
{
    const QString most = maxTenderAmount.toString();
    return refusal(PaymentRefusal::invalidAmount,
                   QStringLiteral("Tutar 0'dan büyük ve en fazla %1 olmalı").arg(most),
                   QStringLiteral("The amount must be above 0 and at most %1").arg(most));
}

// Also given for a deleted method and for one whose stored kind is unknown.
UserError methodNotFound()
{
    return refusal(PaymentRefusal::methodNotFound, QStringLiteral("Ödeme yöntemi bulunamadı"),
                   QStringLiteral("Payment method not found"));
}

UserError methodInactive()
{
    return refusal(PaymentRefusal::methodInactive, QStringLiteral("Bu ödeme yöntemi kullanımda değil"),
                   QStringLiteral("This payment method is not in use"));
}

UserError methodNotAllowed()
{
    return refusal(PaymentRefusal::methodNotAllowed, QStringLiteral("Bu ödeme yöntemi burada kullanılamaz"),
                   QStringLiteral("This payment method cannot be used here"));
}

UserError nothingDue()
{
    return refusal(PaymentRefusal::nothingDue, QStringLiteral("Ödenecek tutar yok"),
                   QStringLiteral("Nothing is due"));
}

// The amount named is what is left after the caller's cap: with 50.00 open and a cap of 20.00 it
// is 20.00.
UserError tenderAboveDue(Money due)
{
    return refusal(
        PaymentRefusal::tenderAboveDue,
        QStringLiteral("Nakit dışı ödeme kalan tutarı (%1) aşamaz").arg(due.toString()),
        QStringLiteral("A non-cash payment cannot exceed the amount due (%1)").arg(due.toString()));
}

// For a blank customer id; an id that matches no live customer gets a ticket error instead.
UserError customerRequired()
{
    return refusal(PaymentRefusal::customerRequired, QStringLiteral("Cari hesap seçilmedi"),
                   QStringLiteral("Choose an account first"));
}

UserError aboveRemaining()
{
    return refusal(PaymentRefusal::aboveRemaining,
                   QStringLiteral("Bu yöntemle kalan tutardan fazla ödeme alınamaz"),
                   QStringLiteral("This method cannot exceed the remaining amount"));
}

// The text promises that nothing was written, so it fits only where the whole transaction was
// undone.
UserError paymentFailed()
{
    return refusal(PaymentRefusal::paymentFailed,
                   QStringLiteral("Ödeme kaydedilemedi; hiçbir şey yazılmadı. Tekrar deneyin."),
                   QStringLiteral("The payment could not be recorded; nothing was written. Try again."));
}

// Also covers a well-formed foreign tender given with a method other than cash.
UserError invalidForeignTender()
{
    return refusal(PaymentRefusal::invalidForeignTender,
                   QStringLiteral("Döviz tutarı, kodu veya kuru geçersiz"),
                   QStringLiteral("The foreign amount, currency or rate is not valid"));
}

// The length is QString's, in UTF-16 units, so an emoji outside the basic plane counts as two.
UserError noteTooLong()
{
    return refusal(PaymentRefusal::noteTooLong,
                   QStringLiteral("Not en fazla %1 karakter olabilir").arg(maxNoteLength),
                   QStringLiteral("The note can be at most %1 characters").arg(maxNoteLength));
}

UserError invalidCustomer()
{
    return refusal(PaymentRefusal::invalidCustomer,
                   QStringLiteral("Cari adı zorunlu; kredi limiti negatif olamaz"),
                   QStringLiteral("The name is required and the credit limit cannot be negative"));
}

UserError invalidMovementType()
{
    return refusal(PaymentRefusal::invalidMovementType,
                   QStringLiteral("Kasa hareketi giriş veya çıkış olmalı"),
                   QStringLiteral("A cash movement is either in or out"));
}

// closeRefusalLasts recognises this refusal by its code.
UserError closeOnMainRegisterOnly()
{
    return refusal(PaymentRefusal::closeOnMainRegisterOnly,
                   QStringLiteral("Gün yalnızca ana kasada kapatılabilir"),
                   QStringLiteral("The day can only be closed on the main register"));
}

UserError noOpenDay()
{
    return refusal(PaymentRefusal::noOpenDay,
                   QStringLiteral("Açık gün yok ve son kapanıştan beri işlem yapılmadı"),
                   QStringLiteral("No day is open and nothing happened since the last close"));
}

} // namespace paymentErrors
