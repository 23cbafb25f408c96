/*
 * Creates the payment dialogs with their openers still unset.
 */
#include "shell/ui/PaymentDialogs.h"

const Provider<PaymentDialogs> paymentDialogsProvider{
    "paymentDialogsProvider", [](ProviderContainer&) { return std::make_shared<PaymentDialogs>(); }};
