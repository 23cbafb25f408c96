/*
 * Connects the order side to the payment dialogs through callbacks stored in the `PaymentDialogs`
 * object that the container hands out.
 */
#include "payments/ui/PaymentDialogsInstall.h"

#include "payments/ui/CheckoutDialog.h"
#include "payments/ui/SplitBillDialog.h"
#include "payments/ui/customers/CustomerPicker.h"
#include "payments/ui/customers/CustomerServices.h"
#include "shell/ProviderContainer.h"
#include "shell/ui/PaymentDialogs.h"

// The callbacks keep a reference to `container`, so it must outlive their last call. The services
// are fetched at each opening, not once at install time.
void installPaymentDialogs(ProviderContainer& container)
{
    PaymentDialogs& dialogs = container.read(paymentDialogsProvider);
    dialogs.checkout = [&container](QWidget* context, CheckoutRequest request) {
        return showCheckoutDialog(context, CheckoutServices::from(container), std::move(request));
    };
    dialogs.splitBill = [&container](QWidget* context, QString ticketId) {
        return showSplitBillDialog(context, CheckoutServices::from(container), std::move(ticketId));
    };
    dialogs.pickCustomer = [&container](QWidget* context) {
        return pickCustomer(context, CustomerServices::from(container));
    };
}
