#include "payments/CheckoutSession.h"

#include "core/enums/PaymentKind.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "payments/PaymentErrors.h"
#include "payments/PaymentService.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"

namespace {

// A recorded tender with the ticket as its transaction left it: the checkout learns whether the
// ticket is settled without reading it again behind the queries the payment woke.
struct RecordedTender
{
    TenderSplit split;
    std::optional<TicketSnapshot> after;
};

QCoro::Task<Result<RecordedTender>> recordTender(TicketService& tickets,
                                                 PaymentMethod method,
                                                 Money amount,
                                                 QString ticketId,
                                                 std::optional<QString> userId,
                                                 PaymentOptions options)
{
    return tickets.perform<RecordedTender>([method = std::move(method), amount,
                                            ticketId = std::move(ticketId), userId = std::move(userId),
                                            options = std::move(options)](TicketTransaction& transaction) {
        RecordedTender recorded;
        recorded.split = recordPayment(transaction, method, amount, ticketId, userId, options);
        recorded.after = transaction.loadSnapshot(ticketId);
        return recorded;
    });
}

} // namespace

bool isAccountMethod(const PaymentMethod& method) { return method.kind == enumCode(PaymentKind::account); }
bool isCashMethod(const PaymentMethod& method) { return method.kind == enumCode(PaymentKind::cash); }

CheckoutSession::CheckoutSession(std::shared_ptr<TicketService> tickets, CheckoutRequest request)
    : m_tickets(std::move(tickets))
    , m_request(std::move(request))
{
}

std::optional<PaymentMethod> CheckoutSession::selectedMethod(const QList<PaymentMethod>& methods) const
{
    for (const PaymentMethod& method : methods) {
        if (m_state.selectedMethodId && method.id == *m_state.selectedMethodId)
            return method;
    }
    for (const PaymentMethod& method : methods) {
        if (m_request.preferredKind && method.kind == *m_request.preferredKind)
            return method;
    }
    if (methods.isEmpty())
        return std::nullopt;
    return methods.constFirst();
}

Money CheckoutSession::dueOf(const TicketSnapshot& snapshot) const
{
    const Money remaining = snapshot.remainingDue();
    return m_request.cap && *m_request.cap < remaining ? *m_request.cap : remaining;
}

PaymentPlan CheckoutSession::plan(const TicketSnapshot& snapshot,
                                  const std::optional<CurrencySettings>& settings,
                                  bool isCash) const
{
    return planPayment(m_state.entry, dueOf(snapshot), settings, isCash);
}

QCoro::Task<CheckoutStep> CheckoutSession::takePayment(QList<PaymentMethod> methods,
                                                       std::optional<CurrencySettings> settings,
                                                       std::optional<QString> userId,
                                                       AccountApproval approveAccount)
{
    if (m_state.busy || m_state.completed)
        co_return CheckoutStep{};
    const std::optional<PaymentMethod> chosen = selectedMethod(methods);
    if (!chosen)
        co_return CheckoutStep{};
    const PaymentMethod method = *chosen;
    QCoro::Task<std::optional<TicketSnapshot>> loading = m_tickets->loadTicketSnapshot(m_request.ticketId);
    const std::optional<TicketSnapshot> snapshot = co_await std::move(loading);
    if (!snapshot)
        co_return CheckoutStep{};
    const Money due = dueOf(*snapshot);
    const PaymentPlan planned = planPayment(m_state.entry, due, settings, isCashMethod(method));
    // A currency chosen whose rate has gone since: take nothing rather than the wrong amount.
    if (m_state.entry.foreignCode && !planned.currency && isCashMethod(method))
        co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::invalidForeignTender(), {}};
    if (isAccountMethod(method)) {
        if (planned.amount > due)
            co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::aboveRemaining(), {}};
        QCoro::Task<bool> approving = approveAccount(planned.amount);
        const bool approved = co_await std::move(approving);
        if (!approved)
            co_return CheckoutStep{};
        if (!m_state.accountCustomer)
            co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::customerRequired(), {}};
    }
    QCoro::Task<CheckoutStep> recording =
        recordAndFollow(method, planned, due, int(snapshot->payments.size()), std::move(userId));
    const CheckoutStep step = co_await std::move(recording);
    co_return step;
}

QCoro::Task<CheckoutStep> CheckoutSession::recordAndFollow(PaymentMethod method,
                                                           PaymentPlan plan,
                                                           Money due,
                                                           int paymentsBefore,
                                                           std::optional<QString> userId)
{
    PaymentOptions options;
    options.itemQuantities = m_request.itemQuantities;
    options.splitGroup = m_request.splitGroup;
    options.cap = m_request.cap;
    if (isAccountMethod(method)) {
        options.customerId = m_state.accountCustomer->id;
        options.note = m_state.note;
    }
    if (plan.currency && plan.rate)
        options.foreignTender = ForeignTender{plan.tendered, *plan.currency, *plan.rate};

    m_state.busy = true;
    std::optional<Result<RecordedTender>> recorded;
    bool failed = false;
    try {
        QCoro::Task<Result<RecordedTender>> recording =
            recordTender(*m_tickets, method, plan.amount, m_request.ticketId, userId, options);
        recorded = co_await std::move(recording);
    } catch (...) {
        failed = true;
        logError(QStringLiteral("Ödeme kaydedilemedi"), describeException(std::current_exception()));
    }
    m_state.busy = false;
    if (failed) {
        // The write may have committed before the failure reached us: the ticket's payments say.
        QCoro::Task<std::optional<TicketSnapshot>> reloading =
            m_tickets->loadTicketSnapshot(m_request.ticketId);
        const std::optional<TicketSnapshot> after = co_await std::move(reloading);
        if (after && after->payments.size() > paymentsBefore) {
            const Payment& last = after->payments.constLast();
            co_return settle(Money(last.amount), Money(last.change.value_or(0)), due, after);
        }
        co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::paymentFailed(), {}};
    }
    if (!recorded->ok())
        co_return CheckoutStep{CheckoutStep::Kind::refused, recorded->error(), {}};
    const RecordedTender tender = recorded->value();
    co_return settle(tender.split.applied, tender.split.change, due, tender.after);
}

CheckoutStep CheckoutSession::settle(Money applied,
                                     Money change,
                                     Money due,
                                     const std::optional<TicketSnapshot>& after)
{
    m_state.anyPaid = true;
    m_state.entry.typed.reset();
    m_state.entry.banknoteMode = false;
    m_state.fullyPaid = !after || after->remainingDue().isZero();
    if (m_state.fullyPaid || (m_request.cap && applied >= due)) {
        m_state.completed = true;
        m_state.change = change;
        return CheckoutStep{CheckoutStep::Kind::completed, std::nullopt, {}};
    }
    return CheckoutStep{CheckoutStep::Kind::partial, std::nullopt, after->remainingDue()};
}
