#pragma once

// Records payments against tickets: the only writer of `payments`. One call takes one tender and
// writes, in one transaction, the payment, for a payment on account the customer's charge, the
// allocation to the chosen lines, the PAYMENT event and, when nothing remains due, the close of
// the ticket with its CLOSED event. A refusal writes nothing.
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/PaymentMethodsTable.h"
#include "pos/TenderSplit.h"
#include "pos/TicketPricing.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class TicketService;
class TicketTransaction;
struct TicketSnapshot;

// Cash handed over in a foreign currency; the tender amount is then its store-currency value.
struct ForeignTender
{
    Money foreignAmount; // minor units of the foreign currency
    QString currency;    // its code, "EUR"
    double rate = 0;     // store-currency units for one foreign unit
};

struct PaymentOptions
{
    ItemQuantities itemQuantities;     // the lines this payment pays for
    std::optional<QString> splitGroup; // "AMOUNT", "EQUAL:" + people, "ITEMS"
    std::optional<QString> note;       // the description of an account charge
    std::optional<Money> cap;          // the most this payment may settle
    std::optional<QString> customerId; // required for an account payment
    std::optional<ForeignTender> foreignTender;
};

class PaymentService
{
public:
    explicit PaymentService(TicketService& tickets);

    // What the tender covers and the change (cash only). Refusals: the ticket missing or not
    // active, an amount of 0 or less or above the limit, an unknown or inactive method, an
    // account payment without a known customer, nothing due, a non-cash tender above what is
    // due, a broken foreign tender.
    QCoro::Task<Result<TenderSplit>> recordPayment(PaymentMethod method,
                                                   Money amount,
                                                   QString ticketId,
                                                   std::optional<QString> userId,
                                                   PaymentOptions options = {});

private:
    TicketService& m_tickets;
};

// The same inside a transaction the caller runs; a refusal is thrown as TicketRefusal.
TenderSplit recordPayment(TicketTransaction& transaction,
                          const PaymentMethod& method,
                          Money amount,
                          const QString& ticketId,
                          const std::optional<QString>& userId,
                          const PaymentOptions& options);
// The same on the ticket as the caller has just read it in that transaction (to plan the tender
// on it), so it is not read twice; the ticket must still be of this branch and active.
TenderSplit recordPayment(TicketTransaction& transaction,
                          const TicketSnapshot& snapshot,
                          const PaymentMethod& method,
                          Money amount,
                          const std::optional<QString>& userId,
                          const PaymentOptions& options);
