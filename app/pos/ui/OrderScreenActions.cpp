// The order screen's actions: what its panel, header and ticket menu run.
#include "backoffice/ui/RequireApproval.h"
#include "pos/BillPrinting.h"
#include "pos/TicketEditLock.h"
#include "pos/TicketService.h"
#include "pos/ui/DeliveryDetailsDialog.h"
#include "pos/ui/DiscountDialog.h"
#include "pos/ui/ItemActionsDialog.h"
#include "pos/ui/OrderPanel.h"
#include "pos/ui/OrderScreen.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/SnackBar.h"

#include <QMenu>
#include <QToolButton>

#include <utility>

// Builds the callbacks for the order panel and the header's ticket menu, and holds the coroutines
// they start. Handlers copy the ticket id and the service pointer before waiting, then check
// through a QPointer that the screen still exists before touching members. Sending, printing,
// requesting a bill and delivery go through sendUnsentLines, whose empty result means the refusal
// was already shown or the screen is gone. Payment also takes the ticket-edit lock through
// withTicketLock. Menu entries tapped before the ticket is settled are parked and replayed by
// runWaitingEntry.
OrderPanelActions OrderScreen::panelActions()
{
    OrderPanelActions actions;
    actions.onSendToKitchen = [this] { sendToKitchenAction(); };
    actions.onPay = [this] { payAction(); };
    // m_waiter and the table are read once, while the actions are built, so both must be known
    // before panelActions is called; a later change does not add or drop these callbacks.
    if (m_waiter)
        actions.onBackToTables = [this] { backToTablesAction(); };
    actions.onPrintBill = [this] { printBillAction(); };
    if (!hasTable())
        actions.onSendDelivery = [this] { sendAsDeliveryAction(); };
    actions.onRequestBill = [this] { requestBillAction(); };
    actions.onDiscount = [this] { discountAction(); };
    // The line arrives by reference, but openItemActions and changeQuantity take it by value, so
    // their coroutine frames keep a copy that outlives this call.
    actions.onLineTapped = [this](const TicketItem& line) { openItemActions(line); };
    actions.onQuantityChanged = [this](const TicketItem& line, int units) { changeQuantity(line, units); };
    return actions;
}

void OrderScreen::buildActionsMenu()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* menu = new QMenu(m_actionsMenu);
    menu->setObjectName(QStringLiteral("order-actions-menu"));
    // `add` captures by reference and is used only while the menu is being built. The slot it
    // connects captures `action` and `run` by value, because it fires long after this function has
    // returned.
    auto add = [&](const QString& key, const QString& turkish, const QString& english, auto run) {
        QAction* action = menu->addAction(l10n.pick(turkish, english));
        action->setObjectName(QStringLiteral("action-") + key);
        connect(action, &QAction::triggered, this, [this, action, run] {
            if (!entryWaitsForTicket(action))
                run();
        });
        return action;
    };
    m_printAction = add(QStringLiteral("printBill"), QStringLiteral("Adisyon Yazdır"),
                        QStringLiteral("Print Bill"), [this] { printBillAction(); });
    m_splitAction = add(QStringLiteral("split"), QStringLiteral("Hesabı Böl"), QStringLiteral("Split Bill"),
                        [this] { splitBillAction(); });
    add(QStringLiteral("customer"), QStringLiteral("Cari Seç"), QStringLiteral("Select Account"),
        [this] { chooseCustomerAction(); });
    addFloorActions(menu);
    add(QStringLiteral("cancelTicket"), QStringLiteral("Adisyonu İptal Et"), QStringLiteral("Cancel Ticket"),
        [this] { cancelTicketAction(); });
    m_actionsMenu->setMenu(menu);
    // Needs the print and split actions created above, since refreshMenuEntries uses both pointers
    // unchecked; the initial enabled state is set here.
    refreshMenuEntries();
}

void OrderScreen::refreshMenuEntries()
{
    // Followed while the menu is open: entries that need lines turn on as the snapshot arrives.
    const bool hasLines = m_snapshot && !m_snapshot->normalItems().isEmpty();
    m_printAction->setEnabled(hasLines);
    m_splitAction->setEnabled(hasLines);
    // This pointer starts null and is not set in this function's callers here, so it is checked,
    // unlike the other two.
    if (m_moveItemsAction)
        m_moveItemsAction->setEnabled(hasLines);
}

bool OrderScreen::ticketSettled() const
{
    if (m_loading || m_opening)
        return false;
    // A snapshot counts only when it belongs to the current ticket: with m_ticketId "B" and a
    // snapshot still showing "A" this is false until B's snapshot arrives. No ticket id at all,
    // once loading and opening are over, counts as settled.
    return !m_ticketId || (m_snapshot && m_snapshot->ticket.id == *m_ticketId);
}

bool OrderScreen::entryWaitsForTicket(QAction* entry)
{
    if (ticketSettled())
        return false;
    // There is a single slot, so a second tap while waiting replaces the first and only the later
    // entry runs.
    m_waitingEntry = entry;
    return true;
}

void OrderScreen::runWaitingEntry()
{
    // While the ticket is still unsettled the entry stays parked, so calling this too early loses
    // nothing.
    if (!m_waitingEntry || !ticketSettled())
        return;
    // The slot is emptied before the trigger, so the entry runs once. The trigger passes through
    // entryWaitsForTicket again, which now lets it run because the ticket is settled.
    QPointer<QAction> entry = std::exchange(m_waitingEntry, nullptr);
    if (!m_ticketId)
        showNoTicketYet();
    else
        entry->trigger();
}

void OrderScreen::showNoTicketYet()
{
    showNotice(QStringLiteral("Henüz adisyon yok."), QStringLiteral("There is no ticket yet."),
               QStringLiteral("no-ticket-yet"));
}

// m_lock doubles as the busy flag: it is set before the first wait and emptied before the release,
// so a second locked action started in between returns false at once, without a notice. The action
// runs when the lock was obtained and also when the state is notLocked.
QCoro::Task<bool> OrderScreen::withTicketLock(QString ticketId, std::function<QCoro::Task<void>()> action)
{
    QPointer<OrderScreen> self = this;
    if (m_lock) {
        // One locked action at a time on this screen.
        co_return false;
    }
    m_lock = m_services.ticketLock(ticketId, userName());
    TicketLockState state = TicketLockState::refused;
    try {
        state = co_await m_lock->acquire();
    } catch (...) {
        if (self) {
            m_lock.reset();
            showNotice(QStringLiteral("Adisyon kilitlenemedi; işlem yapılmadı."),
                       QStringLiteral("The ticket could not be locked; nothing was done."),
                       QStringLiteral("ticket-lock-failed"));
        }
        co_return false;
    }
    if (!self)
        co_return false;
    if (state == TicketLockState::refused) {
        // The holder's name is copied out first, because the reset destroys the lock object it
        // comes from.
        const QString holder = m_lock->holderName();
        m_lock.reset();
        showNotice(QStringLiteral("Bu adisyonda şu an ") + holder +
                       QStringLiteral(" işlem yapıyor. Biraz sonra tekrar deneyin."),
                   holder + QStringLiteral(" is working on this ticket right now. Try again shortly."),
                   QStringLiteral("ticket-locked"));
        co_return false;
    }
    // This state warns but does not stop: the action below still runs, so work can go on while the
    // main register is out of reach.
    if (state == TicketLockState::notLocked)
        showNotice(QStringLiteral("Ana kasaya ulaşılamıyor: adisyon kilitli değil, başka bir cihaz da "
                                  "üzerinde çalışabilir."),
                   QStringLiteral("The main register cannot be reached: this ticket is not locked, another "
                                  "device may work on it too."),
                   QStringLiteral("ticket-not-locked"));
    // The exception is kept and rethrown later because co_await is not allowed inside a catch
    // handler, and the lock has to be released first on failure as well as on success.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_lock) {
        // Moving the lock into this coroutine's frame frees m_lock for the next action and keeps
        // the lock object alive until the release ends, even if the screen is destroyed meanwhile.
        std::unique_ptr<TicketEditLock> lock = std::move(m_lock);
        co_await lock->release();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<std::optional<int>> OrderScreen::sendUnsentLines(QString ticketId)
{
    QPointer<OrderScreen> self = this;
    // The local shared pointer keeps the service alive during the wait even if the screen and its
    // m_tickets go away.
    std::shared_ptr<TicketService> tickets = m_tickets;
    const std::optional<QString> user = userId();
    QCoro::Task<Result<int>> sending = tickets->sendToKitchen(std::move(ticketId), user);
    const Result<int> sent = co_await std::move(sending);
    if (!self)
        co_return std::nullopt;
    if (!sent.ok()) {
        showRefusal(sent.error());
        co_return std::nullopt;
    }
    const int count = sent.value();
    co_return count;
}

void OrderScreen::showSentNotice(int count)
{
    showNotice(QString::number(count) + QStringLiteral(" kalem mutfağa gönderildi"),
               QString::number(count) + QStringLiteral(" items sent to the kitchen"),
               QStringLiteral("kitchen-sent"));
}

QCoro::Task<void> OrderScreen::sendToKitchenAction()
{
    if (!m_ticketId)
        co_return;
    QCoro::Task<std::optional<int>> sending = sendUnsentLines(*m_ticketId);
    const std::optional<int> sent = co_await std::move(sending);
    if (!sent)
        co_return;
    // A count proves the screen is still alive, since sendUnsentLines returns none otherwise; that
    // is why this coroutine needs no QPointer of its own.
    showSentNotice(*sent);
    if (hasTable())
        goToTables();
}

QCoro::Task<void> OrderScreen::backToTablesAction()
{
    QPointer<OrderScreen> self = this;
    if (m_ticketId) {
        QCoro::Task<std::optional<int>> sending = sendUnsentLines(*m_ticketId);
        const std::optional<int> sent = co_await std::move(sending);
        // None can mean a refusal or a vanished screen, so the screen is checked separately. After
        // a refusal the waiter still goes back to the tables.
        if (!self)
            co_return;
        // With nothing left to send the count is 0 and the screen is left without a notice.
        if (sent && *sent > 0)
            showSentNotice(*sent);
    }
    goToTables();
}

QCoro::Task<void> OrderScreen::requestBillAction()
{
    if (!m_ticketId || !m_snapshot)
        co_return;
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const QString ticketId = *m_ticketId;
    // The same action toggles the request. On a ticket already in billRequested, `requested` is
    // true, the kitchen send is skipped and requestBill receives false, which withdraws the
    // request.
    const bool requested = m_snapshot->status() == TicketStatus::billRequested;
    if (!requested) {
        QCoro::Task<std::optional<int>> sending = sendUnsentLines(ticketId);
        const std::optional<int> sent = co_await std::move(sending);
        // Unsent lines must reach the kitchen first; if that is refused, the bill is not
        // requested.
        if (!sent)
            co_return;
    }
    const Result<bool> changed = co_await tickets->requestBill(ticketId, !requested, userId());
    if (!self)
        co_return;
    if (!changed.ok()) {
        showRefusal(changed.error());
        co_return;
    }
    // A withdrawal ends here: nothing is printed and the screen stays on the ticket.
    if (requested)
        co_return;
    co_await enqueueBillPrint(tickets->database(), tickets->writer(), ticketId);
    if (self && hasTable())
        goToTables();
}

QCoro::Task<void> OrderScreen::printBillAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const QString ticketId = *m_ticketId;
    QCoro::Task<std::optional<int>> sending = sendUnsentLines(ticketId);
    const std::optional<int> sent = co_await std::move(sending);
    if (!sent)
        co_return;
    // False is reported to the user as no bill printer being set.
    const bool queued = co_await enqueueBillPrint(tickets->database(), tickets->writer(), ticketId);
    if (!self)
        co_return;
    if (queued)
        showNotice(QStringLiteral("Adisyon yazıcıya gönderildi"),
                   QStringLiteral("The bill was sent to the printer"), QStringLiteral("bill-printing"));
    else
        showNotice(QStringLiteral("Adisyon yazıcısı seçilmemiş"), QStringLiteral("No bill printer is set"),
                   QStringLiteral("bill-no-printer"));
}

QCoro::Task<void> OrderScreen::payAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    const QString ticketId = *m_ticketId;
    // Approval is asked before the lock is taken, so other devices are not kept off the ticket
    // while someone approves.
    const std::optional<User> approver =
        co_await requireApproval(this, m_services.approvals, Permission::paymentTake,
                                 QStringLiteral("payment.take"), QStringLiteral("ticket"), ticketId);
    if (!self || !approver)
        co_return;
    // Shared between this coroutine and the locked step. It starts false and stays so when the
    // lock is refused, so the screen is left only after full payment.
    auto settled = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>()> step = lockedPayment(ticketId, settled, false);
    QCoro::Task<bool> locking = withTicketLock(ticketId, std::move(step));
    co_await std::move(locking);
    if (self && *settled)
        leaveOrderScreen();
}

QCoro::Task<void> OrderScreen::discountAction()
{
    if (!m_snapshot)
        co_return;
    co_await showDiscountDialog(this, m_tickets, m_services.approvals, *m_snapshot, userId());
}

QCoro::Task<void> OrderScreen::sendAsDeliveryAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const QString ticketId = *m_ticketId;
    // Loaded afresh rather than taken from m_snapshot, so this works before the live snapshot has
    // arrived. The local copy also keeps the `ticket` reference below valid through the later
    // waits, whatever happens to m_snapshot.
    const std::optional<TicketSnapshot> snapshot = co_await tickets->loadTicketSnapshot(ticketId);
    if (!self || !snapshot)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const Ticket& ticket = snapshot->ticket;
    DeliveryDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Paket servise gönder"), QStringLiteral("Send as delivery"));
    options.subtitle = l10n.pick(QStringLiteral("Adisyon #"), QStringLiteral("Ticket #")) + ticket.ticketNo;
    options.primaryLabel = l10n.pick(QStringLiteral("Mutfağa gönder"), QStringLiteral("Send to kitchen"));
    options.phoneRequired = true;
    const std::optional<DeliveryDetails> details = co_await showDeliveryDetails(
        this, m_services.contacts,
        DeliveryDetails{ticket.deliveryAddress.value_or(QString()), ticket.deliveryName.value_or(QString()),
                        ticket.deliveryPhone.value_or(QString())},
        options);
    if (!self || !details)
        co_return;
    // Details are saved before the kitchen send, so a refused save sends nothing. If the send is
    // refused instead, the saved details remain and the screen stays on this ticket.
    const Result<void> saved =
        co_await tickets->setDeliveryDetails(ticketId, details->address, details->name, details->phone);
    if (!self)
        co_return;
    if (!saved.ok()) {
        showRefusal(saved.error());
        co_return;
    }
    QCoro::Task<std::optional<int>> sending = sendUnsentLines(ticketId);
    const std::optional<int> sent = co_await std::move(sending);
    if (!sent)
        co_return;
    showNotice(ticket.ticketNo + QStringLiteral(" paket servise gönderildi"),
               ticket.ticketNo + QStringLiteral(" sent as delivery"), QStringLiteral("delivery-sent"));
    // The delivered ticket stays open for payment; the screen starts the next sale.
    m_ticketId.reset();
    forgetTicket();
    // Only a screen opened as "/sales/<ticket id>" needs to navigate, because its route still
    // names the delivered ticket; one opened as "/sales" is already in the right place.
    if (m_params.ticketId) {
        m_params.ticketId.reset();
        if (AppRouter* router = AppRouter::of(this))
            router->go(QStringLiteral("/sales"));
    }
}

QCoro::Task<void> OrderScreen::editDeliveryDetailsAction()
{
    if (!m_snapshot)
        co_return;
    QPointer<OrderScreen> self = this;
    // A copy, because live updates may replace m_snapshot while the dialog is open; the save then
    // still goes to the ticket the dialog was opened for.
    const Ticket ticket = m_snapshot->ticket;
    DeliveryDialogOptions options;
    options.title = AppLocalizations::of(this).pick(QStringLiteral("Teslimat bilgisini düzenle"),
                                                    QStringLiteral("Edit delivery details"));
    const std::optional<DeliveryDetails> details = co_await showDeliveryDetails(
        this, m_services.contacts,
        DeliveryDetails{ticket.deliveryAddress.value_or(QString()), ticket.deliveryName.value_or(QString()),
                        ticket.deliveryPhone.value_or(QString())},
        options);
    if (!self || !details)
        co_return;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const Result<void> saved =
        co_await tickets->setDeliveryDetails(ticket.id, details->address, details->name, details->phone);
    if (self && !saved.ok())
        showRefusal(saved.error());
}

QCoro::Task<void> OrderScreen::changeQuantity(TicketItem line, int units)
{
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const Result<void> changed = co_await tickets->changeItemQuantity(line.id, Quantity::fromUnits(units));
    // Only a refusal is shown; an accepted change appears through the live snapshot.
    if (self && !changed.ok())
        showRefusal(changed.error());
}

QCoro::Task<void> OrderScreen::openItemActions(TicketItem line)
{
    if (!m_snapshot)
        co_return;
    co_await showItemActions(this, m_tickets, m_services.approvals, line,
                             displayName(line.productId, line.productNameSnapshot), *m_snapshot, userId());
}

QCoro::Task<void> OrderScreen::removeCustomer()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    // Passing no customer id is what clears the account from the ticket.
    const Result<void> changed = co_await tickets->setTicketCustomer(*m_ticketId, std::nullopt, userId());
    if (self && !changed.ok())
        showRefusal(changed.error());
}

QCoro::Task<void> OrderScreen::cancelTicketAction()
{
    if (!m_ticketId)
        co_return;
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    // Set before the wait, because the live snapshot may report the cancellation before the call
    // returns, and that must not be announced as done elsewhere.
    m_closingHere = true;
    const Result<bool> cancelled = co_await tickets->cancelUntouchedTicket(*m_ticketId, userId());
    if (!self)
        co_return;
    // Stays set only if the ticket was really cancelled. A refusal or a false result clears it, so
    // a later closing from another device is announced again. ok() is tested first because value()
    // is meaningful only on success.
    m_closingHere = cancelled.ok() && cancelled.value();
    if (!cancelled.ok())
        showRefusal(cancelled.error());
    else if (!cancelled.value())
        showNotice(QStringLiteral("Gönderilmiş, ikram edilmiş ya da ödemesi alınmış adisyon iptal edilemez"),
                   QStringLiteral("A ticket with sent, complimentary or paid items cannot be cancelled"),
                   QStringLiteral("cancel-refused"));
}
