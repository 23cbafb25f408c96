/*
 * Takes payments on one ticket and keeps the checkout's state in step with what was committed.
 * takePayment picks the method and then follows one of two paths: a payment on account is planned
 * on a fresh read, approved and then recorded in a job of its own, while other kinds are read,
 * planned and recorded in one transaction. Both paths go through recordFollowing, which awaits the
 * job and calls settle once a payment is known to be recorded. A shared CheckoutTrail holds the
 * payment count and the due from before the write, so a failed job can be checked against a
 * reload.
 */
#include "payments/CheckoutSession.h"

#include "core/enums/PaymentKind.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "payments/PaymentErrors.h"
#include "payments/PaymentService.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"

// What a recording job read before it wrote: the count of the ticket's payments and what was
// due. Filled on the worker; read after the job, when a failure leaves its outcome unsure.
struct CheckoutTrail
{
    std::optional<int> paymentsBefore;
    Money due;
};

namespace {

Money checkoutDueOf(const TicketSnapshot& snapshot, const std::optional<Money>& cap)
{
    // With 80.00 remaining, a cap of 50.00 gives 50.00 and a cap of 100.00 gives 80.00, so a part
    // never asks for more than the ticket still owes.
    const Money remaining = snapshot.remainingDue();
    return cap && *cap < remaining ? *cap : remaining;
}

// A tender as the cashier typed it, to be planned on the ticket as the job reads it.
struct TypedTender
{
    PaymentMethod method;
    TenderEntry entry;
    std::optional<CurrencySettings> settings;
    QString ticketId;
    std::optional<QString> userId;
    PaymentOptions options;
};

// Reads the ticket, plans the tender on it and records it, in one transaction.
QCoro::Task<Result<RecordedTender>> planAndRecordTender(TicketService& tickets,
                                                        TypedTender typed,
                                                        std::shared_ptr<CheckoutTrail> trail)
{
    // The job runs on the worker, so it owns its copy of the tender instead of referring to the
    // session's state, which may change meanwhile.
    return tickets.perform<RecordedTender>(
        [typed = std::move(typed), trail = std::move(trail)](TicketTransaction& transaction) {
            RecordedTender recorded;
            const std::optional<TicketSnapshot> snapshot = transaction.loadSnapshot(typed.ticketId);
            if (!snapshot)
                return recorded;
            const bool isCash = isCashMethod(typed.method);
            const Money due = checkoutDueOf(*snapshot, typed.options.cap);
            // Filled before anything is written, so a failure from here on leaves a count to
            // compare with a reload.
            trail->paymentsBefore = int(snapshot->payments.size());
            trail->due = due;
            const PaymentPlan planned = planPayment(typed.entry, due, typed.settings, isCash);
            // A currency chosen whose rate has gone since: take nothing rather than the wrong amount.
            if (typed.entry.foreignCode && !planned.currency && isCash)
                refuse(paymentErrors::invalidForeignTender());
            PaymentOptions options = typed.options;
            if (planned.currency && planned.rate)
                options.foreignTender = ForeignTender{planned.tendered, *planned.currency, *planned.rate};
            // Records against the snapshot the plan was made on, so the amount and the write rest
            // on the same read.
            recorded.split =
                recordPayment(transaction, *snapshot, typed.method, planned.amount, typed.userId, options);
            // Read again inside the same transaction, so it includes the payment just recorded and
            // settle can tell what remains.
            recorded.after = transaction.loadSnapshot(typed.ticketId);
            return recorded;
        });
}

// Records a tender planned and approved already.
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
        // Passes the ticket's id and no snapshot: the one this amount was planned on was read
        // before the approval and may be out of date by now.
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
    // A selected id that is not in the list matches nothing and falls through to the preferred
    // kind, so a method that is no longer offered is not returned.
    for (const PaymentMethod& method : methods) {
        if (m_state.selectedMethodId && method.id == *m_state.selectedMethodId)
            return method;
    }
    for (const PaymentMethod& method : methods) {
        if (m_request.preferredKind && method.kind == *m_request.preferredKind)
            return method;
    }
    // constFirst needs a list that is not empty.
    if (methods.isEmpty())
        return std::nullopt;
    return methods.constFirst();
}

Money CheckoutSession::dueOf(const TicketSnapshot& snapshot) const
{
    return checkoutDueOf(snapshot, m_request.cap);
}

// A plan from the snapshot at hand, with nothing written. takePayment plans anew on its own fresh
// read, so the amount recorded can differ from this one.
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
    // Turns away a call made while a recording job runs or after the checkout has completed; the
    // step comes back as skipped, with no notice.
    if (m_state.busy || m_state.completed)
        co_return CheckoutStep{};
    const std::optional<PaymentMethod> chosen = selectedMethod(methods);
    if (!chosen)
        co_return CheckoutStep{};
    const PaymentMethod method = *chosen;
    if (!isAccountMethod(method)) {
        QCoro::Task<CheckoutStep> recording = planAndRecord(method, std::move(settings), std::move(userId));
        const CheckoutStep recorded = co_await std::move(recording);
        co_return recorded;
    }
    // On account the approval comes between the read and the write: it is asked for the amount
    // planned on a fresh read of the ticket.
    QCoro::Task<std::optional<TicketSnapshot>> loading = m_tickets->loadTicketSnapshot(m_request.ticketId);
    const std::optional<TicketSnapshot> snapshot = co_await std::move(loading);
    if (!snapshot)
        co_return CheckoutStep{};
    const Money due = dueOf(*snapshot);
    const PaymentPlan planned = planPayment(m_state.entry, due, settings, false);
    // With 40.00 due, a planned 45.00 is refused here, before any approval is asked for.
    if (planned.amount > due)
        co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::aboveRemaining(), {}, {}};
    QCoro::Task<bool> approving = approveAccount(planned.amount);
    const bool approved = co_await std::move(approving);
    if (!approved)
        co_return CheckoutStep{};
    // Has to come before recordAndFollow, because paymentOptions dereferences accountCustomer for
    // an account method.
    if (!m_state.accountCustomer)
        co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::customerRequired(), {}, {}};
    // The due and the payment count of this read go along to become the trail, since the job that
    // records an approved tender does not fill one itself.
    QCoro::Task<CheckoutStep> recording =
        recordAndFollow(method, planned, due, int(snapshot->payments.size()), std::move(userId));
    const CheckoutStep step = co_await std::move(recording);
    co_return step;
}

PaymentOptions CheckoutSession::paymentOptions(const PaymentMethod& method) const
{
    PaymentOptions options;
    options.itemQuantities = m_request.itemQuantities;
    options.splitGroup = m_request.splitGroup;
    options.cap = m_request.cap;
    if (isAccountMethod(method)) {
        options.customerId = m_state.accountCustomer->id;
        options.note = m_state.note;
    }
    return options;
}

QCoro::Task<CheckoutStep> CheckoutSession::planAndRecord(PaymentMethod method,
                                                         std::optional<CurrencySettings> settings,
                                                         std::optional<QString> userId)
{
    auto trail = std::make_shared<CheckoutTrail>();
    // Built before the method is moved into the tender below, since it looks at the method's kind.
    PaymentOptions options = paymentOptions(method);
    TypedTender typed{std::move(method),  m_state.entry,     std::move(settings),
                      m_request.ticketId, std::move(userId), std::move(options)};
    // Raised before the job starts; recordFollowing lowers it whether the job returns or throws,
    // so a failed payment can be tried again.
    m_state.busy = true;
    // The trail is copied here and moved on the next line, so the job that fills it and
    // recordFollowing, which reads it, hold the same object.
    QCoro::Task<Result<RecordedTender>> recording = planAndRecordTender(*m_tickets, std::move(typed), trail);
    QCoro::Task<CheckoutStep> following = recordFollowing(std::move(recording), std::move(trail));
    const CheckoutStep step = co_await std::move(following);
    co_return step;
}

QCoro::Task<CheckoutStep> CheckoutSession::recordAndFollow(PaymentMethod method,
                                                           PaymentPlan plan,
                                                           Money due,
                                                           int paymentsBefore,
                                                           std::optional<QString> userId)
{
    PaymentOptions options = paymentOptions(method);
    if (plan.currency && plan.rate)
        options.foreignTender = ForeignTender{plan.tendered, *plan.currency, *plan.rate};
    // Filled up front from the read takePayment made, so a failure of this job finds a count even
    // if the job never got as far as the ticket.
    auto trail = std::make_shared<CheckoutTrail>(CheckoutTrail{paymentsBefore, due});
    m_state.busy = true;
    QCoro::Task<Result<RecordedTender>> recording =
        recordTender(*m_tickets, std::move(method), plan.amount, m_request.ticketId, std::move(userId),
                     std::move(options));
    QCoro::Task<CheckoutStep> following = recordFollowing(std::move(recording), std::move(trail));
    const CheckoutStep step = co_await std::move(following);
    co_return step;
}

QCoro::Task<CheckoutStep> CheckoutSession::recordFollowing(QCoro::Task<Result<RecordedTender>> recording,
                                                           std::shared_ptr<const CheckoutTrail> trail)
{
    std::optional<Result<RecordedTender>> recorded;
    // C++ does not allow co_await inside a catch handler, so the handler only notes the failure
    // and the reload waits until after it.
    bool failed = false;
    try {
        recorded = co_await std::move(recording);
    } catch (...) {
        failed = true;
        logError(QStringLiteral("Ödeme kaydedilemedi"), describeException(std::current_exception()));
    }
    m_state.busy = false;
    if (failed) {
        // Nothing read, nothing written; else the ticket's payments say whether the write committed.
        if (trail->paymentsBefore) {
            QCoro::Task<std::optional<TicketSnapshot>> reloading =
                m_tickets->loadTicketSnapshot(m_request.ticketId);
            const std::optional<TicketSnapshot> after = co_await std::move(reloading);
            // With 2 payments before, 3 after the reload are taken to mean that the write
            // committed although the job threw; still 2 means it did not, and the step is refused.
            if (after && after->payments.size() > *trail->paymentsBefore) {
                // The split was lost with the failed job, so the last payment listed stands in for
                // it: its amount counts as applied, and a missing change counts as 0.
                const Payment& last = after->payments.constLast();
                co_return settle(Money(last.amount), Money(last.change.value_or(0)), trail->due, after);
            }
        }
        co_return CheckoutStep{CheckoutStep::Kind::refused, paymentErrors::paymentFailed(), {}, {}};
    }
    // An error result carries the service's own reason, unlike a thrown failure, which gets the
    // general paymentFailed above.
    if (!recorded->ok())
        co_return CheckoutStep{CheckoutStep::Kind::refused, recorded->error(), {}, {}};
    const RecordedTender tender = recorded->value();
    // Without a split nothing was recorded, so the state stays as it was and the step counts as
    // skipped.
    if (!tender.split)
        co_return CheckoutStep{};
    co_return settle(tender.split->applied, tender.split->change, trail->due, tender.after);
}

CheckoutStep CheckoutSession::settle(Money applied,
                                     Money change,
                                     Money due,
                                     const std::optional<TicketSnapshot>& after)
{
    m_state.anyPaid = true;
    // The typed amount belongs to the tender just recorded; it is cleared so that the next payment
    // is not planned from it.
    m_state.entry.typed.reset();
    m_state.entry.banknoteMode = false;
    // A missing snapshot counts as fully paid. The partial return at the end relies on this when
    // it dereferences `after`.
    m_state.fullyPaid = !after || after->remainingDue().isZero();
    // A capped checkout is over once its own part is covered: with 100.00 remaining, a cap of
    // 30.00 and 30.00 applied, it completes while fullyPaid stays false because the ticket still
    // owes 70.00.
    if (m_state.fullyPaid || (m_request.cap && applied >= due)) {
        m_state.completed = true;
        m_state.change = change;
        return CheckoutStep{CheckoutStep::Kind::completed, std::nullopt, {}, after};
    }
    return CheckoutStep{CheckoutStep::Kind::partial, std::nullopt, after->remainingDue(), after};
}
