#pragma once

// The checkout of one ticket without its widget: which method is chosen, the amount being typed,
// what has been paid while it is open, and the Take Payment step. Each payment is recorded by
// the payment service; a refusal carries the service's own reason, and after any failure the
// state follows what was actually committed, so the opener never acts on a guess.
#include "backoffice/CurrencySettings.h"
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CheckoutResult.h"
#include "payments/TenderEntry.h"
#include "pos/TenderSplit.h"
#include "pos/TicketPricing.h"
#include "pos/TicketSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TicketService;
struct CheckoutTrail;
struct PaymentOptions;

// What the opener asks for: the whole ticket, or one part of it (a cap, a split group and, for
// items, the lines it pays for).
struct CheckoutRequest
{
    QString ticketId;
    std::optional<QString> preferredKind;
    std::optional<Money> cap;
    ItemQuantities itemQuantities;
    std::optional<QString> splitGroup;
};

struct CheckoutState
{
    std::optional<QString> selectedMethodId;
    TenderEntry entry;
    bool busy = false;
    bool completed = false;
    bool fullyPaid = false;
    bool anyPaid = false;
    Money change;
    // For a payment on account.
    std::optional<Customer> accountCustomer;
    std::optional<Money> accountBalance;
    QString note;
};

// The outcome of one Take Payment.
struct CheckoutStep
{
    enum class Kind
    {
        skipped,   // nothing to do, or an approval was not given: no notice
        refused,   // nothing recorded; `refusal` says why
        partial,   // recorded; `remaining` is still due on the ticket
        completed, // recorded; the checkout shows its completion
    };
    Kind kind = Kind::skipped;
    std::optional<UserError> refusal;
    Money remaining;
    // After a recorded tender: the ticket as the payment left it.
    std::optional<TicketSnapshot> after;
};

// One recording job's outcome: what the tender covered and the ticket as the job's transaction
// left it, so the checkout learns whether the ticket is settled without reading it again behind
// the queries the payment woke. No split: the ticket was gone and nothing was written.
struct RecordedTender
{
    std::optional<TenderSplit> split;
    std::optional<TicketSnapshot> after;
};

class CheckoutSession
{
public:
    // Asked before a payment on account of `amount`: permission, customer and credit limit.
    using AccountApproval = std::function<QCoro::Task<bool>(Money amount)>;

    CheckoutSession(std::shared_ptr<TicketService> tickets, CheckoutRequest request);

    [[nodiscard]] const CheckoutRequest& request() const { return m_request; }
    [[nodiscard]] CheckoutState& state() { return m_state; }
    [[nodiscard]] const CheckoutState& state() const { return m_state; }
    [[nodiscard]] TicketService& tickets() const { return *m_tickets; }

    // The chosen method, else the first of the preferred kind, else the first listed.
    [[nodiscard]] std::optional<PaymentMethod> selectedMethod(const QList<PaymentMethod>& methods) const;
    // What is due now: the ticket's remaining amount, at most the cap.
    [[nodiscard]] Money dueOf(const TicketSnapshot& snapshot) const;
    [[nodiscard]] PaymentPlan plan(const TicketSnapshot& snapshot,
                                   const std::optional<CurrencySettings>& settings,
                                   bool isCash) const;
    // What the checkout hands back when it is closed.
    [[nodiscard]] CheckoutResult result() const { return {m_state.fullyPaid, m_state.anyPaid}; }

    QCoro::Task<CheckoutStep> takePayment(QList<PaymentMethod> methods,
                                          std::optional<CurrencySettings> settings,
                                          std::optional<QString> userId,
                                          AccountApproval approveAccount);

private:
    // A tender needing no approval: read, planned and recorded in one job on the worker.
    QCoro::Task<CheckoutStep> planAndRecord(PaymentMethod method,
                                            std::optional<CurrencySettings> settings,
                                            std::optional<QString> userId);
    QCoro::Task<CheckoutStep> recordAndFollow(PaymentMethod method,
                                              PaymentPlan plan,
                                              Money due,
                                              int paymentsBefore,
                                              std::optional<QString> userId);
    // Runs a recording job; a failure is followed by a fresh read, since the write may have
    // committed before it: the ticket's payments beyond the trail's count say so.
    QCoro::Task<CheckoutStep> recordFollowing(QCoro::Task<Result<RecordedTender>> recording,
                                              std::shared_ptr<const CheckoutTrail> trail);
    [[nodiscard]] PaymentOptions paymentOptions(const PaymentMethod& method) const;
    // After a recorded tender: `after` is the ticket as the payment left it.
    CheckoutStep settle(Money applied, Money change, Money due, const std::optional<TicketSnapshot>& after);

    std::shared_ptr<TicketService> m_tickets;
    CheckoutRequest m_request;
    CheckoutState m_state;
};

[[nodiscard]] bool isAccountMethod(const PaymentMethod& method);
[[nodiscard]] bool isCashMethod(const PaymentMethod& method);
