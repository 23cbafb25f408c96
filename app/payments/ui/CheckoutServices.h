#pragma once

// What the checkout and the split bill use: the ticket service that takes the payments and the
// ticket's live snapshot, the branch's currencies and the payment methods' names, and for the
// account payment, the receipt and the signed-in member, the customer screens' services (the
// picker opens from the checkout).
#include "payments/ui/customers/CustomerServices.h"

#include <memory>

class CurrencyService;
class ProviderContainer;
class TranslationRepository;

struct CheckoutServices
{
    std::shared_ptr<TicketService> tickets;
    TicketSnapshotWatch snapshots;
    CurrencyService& currency;
    TranslationRepository& translations;
    CustomerServices customers;

    [[nodiscard]] static CheckoutServices from(ProviderContainer& container);
};
