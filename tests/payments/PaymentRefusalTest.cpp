/*
 * Ties the string codes of payment errors to the PaymentRefusal enumeration that forms work with.
 * Errors are produced by the real factories and by moneyFieldError, then mapped back through
 * refusalCode, so a code spelled differently on either side fails. The second test follows
 * refusals to the form field or panel that shows them.
 */
#include "payments/PaymentRefusal.h"

#include "payments/MoneyText.h"
#include "payments/PaymentErrors.h"

#include <gtest/gtest.h>

// A refusal whose stored code is not one of the enumeration's would reach no field of a form.
TEST(PaymentRefusalTest, EveryRefusalReadsBackAsItsTypedCode)
{
    struct Case
    {
        UserError error;
        PaymentRefusal code;
    };
    // The list is kept by hand: a new refusal is covered only once it has a row here. The first
    // three rows dereference the result of moneyFieldError, so their inputs must stay invalid;
    // 2000000000 is above the limit of one billion.
    const QList<Case> cases = {
        {*moneyFieldError(QString(), true), PaymentRefusal::required},
        {*moneyFieldError(QStringLiteral("x"), true), PaymentRefusal::invalidAmount},
        {*moneyFieldError(QStringLiteral("2000000000"), true), PaymentRefusal::amountTooLarge},
        {paymentErrors::invalidAmount(), PaymentRefusal::invalidAmount},
        {paymentErrors::methodNotFound(), PaymentRefusal::methodNotFound},
        {paymentErrors::methodInactive(), PaymentRefusal::methodInactive},
        {paymentErrors::methodNotAllowed(), PaymentRefusal::methodNotAllowed},
        {paymentErrors::nothingDue(), PaymentRefusal::nothingDue},
        {paymentErrors::tenderAboveDue(Money(100)), PaymentRefusal::tenderAboveDue},
        {paymentErrors::customerRequired(), PaymentRefusal::customerRequired},
        {paymentErrors::aboveRemaining(), PaymentRefusal::aboveRemaining},
        {paymentErrors::paymentFailed(), PaymentRefusal::paymentFailed},
        {paymentErrors::invalidForeignTender(), PaymentRefusal::invalidForeignTender},
        {paymentErrors::noteTooLong(), PaymentRefusal::noteTooLong},
        {paymentErrors::invalidCustomer(), PaymentRefusal::invalidCustomer},
        {paymentErrors::invalidMovementType(), PaymentRefusal::invalidMovementType},
        {paymentErrors::closeOnMainRegisterOnly(), PaymentRefusal::closeOnMainRegisterOnly},
        {paymentErrors::noOpenDay(), PaymentRefusal::noOpenDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.code.toStdString());
        EXPECT_EQ(refusalCode<PaymentRefusal>(c.error), c.code);
        // Both languages need a text, since either may be shown.
        EXPECT_FALSE(c.error.turkish.isEmpty());
        EXPECT_FALSE(c.error.english.isEmpty());
    }
}

TEST(PaymentRefusalTest, TheDayFormsShowARefusalAtItsField)
{
    EXPECT_EQ(cashMovementFieldOf(paymentErrors::noteTooLong()), CashMovementField::reason);
    EXPECT_EQ(cashMovementFieldOf(paymentErrors::invalidAmount()), CashMovementField::amount);
    // A code the form does not know still has to appear somewhere, so it falls back to the amount
    // field.
    EXPECT_EQ(cashMovementFieldOf(UserError{QStringLiteral("SOMETHING_ELSE"), {}, {}}),
              CashMovementField::amount);

    // Only the refusal of a device that is not the main register holds for the close panel's life.
    EXPECT_TRUE(closeRefusalLasts(paymentErrors::closeOnMainRegisterOnly()));
    // An invalid amount can be corrected and tried again, so it must not stick to the panel.
    EXPECT_FALSE(closeRefusalLasts(paymentErrors::invalidAmount()));
}
