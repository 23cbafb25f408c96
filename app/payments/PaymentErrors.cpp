#include "payments/PaymentErrors.h"

#include "payments/PaymentLimits.h"

namespace paymentErrors {

namespace {

UserError error(const char* code, const QString& turkish, const QString& english)
{
    return UserError{QString::fromLatin1(code), turkish, english};
}

} // namespace

UserError invalidAmount()
{
    const QString most = maxTenderAmount.toString();
    return error("INVALID_AMOUNT", QStringLiteral("Tutar 0'dan büyük ve en fazla %1 olmalı").arg(most),
                 QStringLiteral("The amount must be above 0 and at most %1").arg(most));
}

UserError methodNotFound()
{
    return error("METHOD_NOT_FOUND", QStringLiteral("Ödeme yöntemi bulunamadı"),
                 QStringLiteral("Payment method not found"));
}

UserError methodInactive()
{
    return error("METHOD_INACTIVE", QStringLiteral("Bu ödeme yöntemi kullanımda değil"),
                 QStringLiteral("This payment method is not in use"));
}

UserError methodNotAllowed()
{
    return error("METHOD_NOT_ALLOWED", QStringLiteral("Bu ödeme yöntemi burada kullanılamaz"),
                 QStringLiteral("This payment method cannot be used here"));
}

UserError nothingDue()
{
    return error("NOTHING_DUE", QStringLiteral("Ödenecek tutar yok"), QStringLiteral("Nothing is due"));
}

UserError tenderAboveDue(Money due)
{
    return error("TENDER_ABOVE_DUE",
                 QStringLiteral("Nakit dışı ödeme kalan tutarı (%1) aşamaz").arg(due.toString()),
                 QStringLiteral("A non-cash payment cannot exceed the amount due (%1)").arg(due.toString()));
}

UserError customerRequired()
{
    return error("CUSTOMER_REQUIRED", QStringLiteral("Cari hesap seçilmedi"),
                 QStringLiteral("Choose an account first"));
}

UserError aboveRemaining()
{
    return error("ABOVE_REMAINING", QStringLiteral("Bu yöntemle kalan tutardan fazla ödeme alınamaz"),
                 QStringLiteral("This method cannot exceed the remaining amount"));
}

UserError paymentFailed()
{
    return error("PAYMENT_FAILED",
                 QStringLiteral("Ödeme kaydedilemedi; hiçbir şey yazılmadı. Tekrar deneyin."),
                 QStringLiteral("The payment could not be recorded; nothing was written. Try again."));
}

UserError invalidForeignTender()
{
    return error("INVALID_FOREIGN_TENDER", QStringLiteral("Döviz tutarı, kodu veya kuru geçersiz"),
                 QStringLiteral("The foreign amount, currency or rate is not valid"));
}

UserError noteTooLong()
{
    return error("NOTE_TOO_LONG", QStringLiteral("Not en fazla %1 karakter olabilir").arg(maxNoteLength),
                 QStringLiteral("The note can be at most %1 characters").arg(maxNoteLength));
}

UserError invalidCustomer()
{
    return error("INVALID_CUSTOMER", QStringLiteral("Cari adı zorunlu; kredi limiti negatif olamaz"),
                 QStringLiteral("The name is required and the credit limit cannot be negative"));
}

UserError invalidMovementType()
{
    return error("INVALID_MOVEMENT_TYPE", QStringLiteral("Kasa hareketi giriş veya çıkış olmalı"),
                 QStringLiteral("A cash movement is either in or out"));
}

UserError closeOnMainRegisterOnly()
{
    return error("CLOSE_ON_MAIN_REGISTER", QStringLiteral("Gün yalnızca ana kasada kapatılabilir"),
                 QStringLiteral("The day can only be closed on the main register"));
}

UserError noOpenDay()
{
    return error("NO_OPEN_DAY", QStringLiteral("Açık gün yok ve son kapanıştan beri işlem yapılmadı"),
                 QStringLiteral("No day is open and nothing happened since the last close"));
}

} // namespace paymentErrors
