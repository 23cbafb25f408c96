#pragma once

class ProviderContainer;

// Sets the payment dialogs that the order screen opens (checkout, split bill, account picker).
void installPaymentDialogs(ProviderContainer& container);
