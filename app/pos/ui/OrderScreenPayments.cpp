// The order screen's ticket-menu entries that hand the ticket to the payment dialogs: the split
// bill (under the ticket-edit lock, like Pay) and the choice of a customer account.
#include "backoffice/ui/RequireApproval.h"
#include "pos/TicketService.h"
#include "pos/ui/OrderScreen.h"
#include "shell/ui/PaymentDialogs.h"

// Two approvals are asked one after the other, ticketSplit and then paymentTake, and both must be
// given before the lock is requested.
QCoro::Task<void> OrderScreen::splitBillAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    const QString ticketId = *m_ticketId;
    ApprovalService& approvals = m_services.approvals;
    QCoro::Task<std::optional<User>> splitting =
        requireApproval(this, approvals, Permission::ticketSplit, QStringLiteral("ticket.split"),
                        QStringLiteral("ticket"), ticketId);
    const std::optional<User> splitter = co_await std::move(splitting);
    if (!self || !splitter)
        co_return;
    QCoro::Task<std::optional<User>> taking =
        requireApproval(this, approvals, Permission::paymentTake, QStringLiteral("payment.take"),
                        QStringLiteral("ticket"), ticketId);
    const std::optional<User> taker = co_await std::move(taking);
    if (!self || !taker)
        co_return;
    // Shared with the locked step, which writes it. It stays false if the step never runs, so the
    // screen is left only after a settled bill.
    auto settled = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>()> step = lockedPayment(ticketId, settled, true);
    QCoro::Task<bool> locking = withTicketLock(ticketId, std::move(step));
    co_await std::move(locking);
    if (self && *settled)
        leaveOrderScreen();
}

// Made outside any coroutine: GCC destroys the captures of a lambda made inside one twice.
std::function<QCoro::Task<void>()> OrderScreen::lockedPayment(QString ticketId,
                                                              std::shared_ptr<bool> settled,
                                                              bool split)
{
    // Everything is captured by value because the step outlives this call.
    return [this, ticketId, settled, split] { return payUnderLock(ticketId, settled, split); };
}

// Lines not yet sent go out before a dialog opens. An empty optional stops the payment, while a
// count of 0 lets it continue.
QCoro::Task<void> OrderScreen::payUnderLock(QString ticketId, std::shared_ptr<bool> settled, bool split)
{
    QPointer<OrderScreen> self = this;
    QCoro::Task<std::optional<int>> sending = sendUnsentLines(ticketId);
    const std::optional<int> sent = co_await std::move(sending);
    if (!self || !sent)
        co_return;
    const PaymentDialogs& dialogs = m_services.payments;
    // The dialogs are callables that may be unset; without the one needed, settled stays false.
    if (split ? !dialogs.splitBill : !dialogs.checkout)
        co_return;
    // Raised before the dialog opens and kept only if the bill was settled. A partial payment,
    // say, lowers it again below.
    m_closingHere = true;
    if (split) {
        QCoro::Task<bool> paying = dialogs.splitBill(this, ticketId);
        *settled = co_await std::move(paying);
    } else {
        QCoro::Task<CheckoutResult> paying =
            dialogs.checkout(this, CheckoutRequest{ticketId, {}, {}, {}, {}});
        const CheckoutResult result = co_await std::move(paying);
        *settled = result.fullyPaid;
    }
    // settled is shared and could be written without the screen; this member cannot.
    if (self)
        m_closingHere = *settled;
}

// Runs without the ticket-edit lock or an approval request here. Success gives no notice; only an
// error is shown.
QCoro::Task<void> OrderScreen::chooseCustomerAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    const QString ticketId = *m_ticketId;
    const PaymentDialogs& dialogs = m_services.payments;
    if (!dialogs.pickCustomer)
        co_return;
    QCoro::Task<std::optional<Customer>> picking = dialogs.pickCustomer(this);
    const std::optional<Customer> customer = co_await std::move(picking);
    if (!self || !customer)
        co_return;
    std::shared_ptr<TicketService> tickets = m_tickets;
    QCoro::Task<Result<void>> setting = tickets->setTicketCustomer(ticketId, customer->id, userId());
    const Result<void> changed = co_await std::move(setting);
    if (self && !changed.ok())
        showRefusal(changed.error());
}
