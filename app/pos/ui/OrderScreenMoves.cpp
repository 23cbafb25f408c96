// The order screen's moves between tables (move items, merge tables, move table) and the ticket
// history. Each move runs under the ticket-edit lock of this ticket and, when it touches the open
// ticket of another table, under that ticket's lock as well; refusals are shown, not only logged.
#include "backoffice/ui/RequireApproval.h"
#include "pos/FloorRepository.h"
#include "pos/TicketEditLock.h"
#include "pos/TicketService.h"
#include "pos/ui/FloorDialogs.h"
#include "pos/ui/OrderScreen.h"
#include "pos/ui/QuantityStepper.h"
#include "pos/ui/TablePicker.h"
#include "pos/ui/TicketHistoryPanel.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// The units chosen per line of the move-items panel, in the order the user first changed them.
struct MoveSelection
{
    // Whole units that can move, by line id. openMoveItems fills it before the panel is built, and
    // moveItemsBody reads it with value(), so an id that is not in it counts as 0. Neither set()
    // nor selection() clamps to it.
    QHash<QString, int> available;
    // A list and not a hash, so the order of first change survives. A line put back to zero keeps
    // its entry here and is only left out by selection().
    QList<std::pair<QString, int>> chosen;

    // Overwrites the entry of a line already in the list, so an id occurs at most once and keeps
    // its place: A 2, B 1, A 3 leaves A 3, B 1.
    void set(const QString& lineId, int units)
    {
        for (auto& [id, count] : chosen) {
            if (id == lineId) {
                count = units;
                return;
            }
        }
        chosen.append({lineId, units});
    }
    // An empty result means nothing is to be moved, even if steppers were raised and lowered
    // again; moveChosenItems refuses on it.
    [[nodiscard]] ItemQuantities selection() const
    {
        ItemQuantities quantities;
        for (const auto& [id, units] : chosen) {
            // Quantity counts in thousandths, so 3 units become 3000. The cast comes before the
            // multiplication to keep a large int from overflowing.
            if (units > 0)
                quantities.append({id, Quantity(qint64(units) * 1000)});
        }
        return quantities;
    }
};

namespace {

// The panel's body: the hint over one stepper per line with at least one whole unit to move.
QWidget* moveItemsBody(QWidget* parent,
                       const TicketSnapshot& snapshot,
                       const std::shared_ptr<MoveSelection>& state,
                       const std::function<QString(const TicketItem&)>& lineName)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("move-items"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* hint =
        makeLabel(l10n.pick(QStringLiteral("Taşınacak adetleri seçin, ardından hedef masayı belirleyin."),
                            QStringLiteral("Choose the quantities to move, then pick the target table.")),
                  TextStyle::bodyMedium, body);
    hint->setWordWrap(true);
    setMuted(hint);
    column->addWidget(hint);
    // A line with 0 available units still gets its row, reading ×0, with the stepper disabled
    // further down.
    for (const TicketItem& line : snapshot.normalItems()) {
        const int available = state->available.value(line.id);
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("move-line-") + line.id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel(lineName(line) + QStringLiteral(" ×") + QString::number(available), row);
        layout->addWidget(name, 1);
        // The callback needs the stepper it is being passed to, which does not exist yet. The
        // shared holder is empty during construction and filled right after; being a QPointer, it
        // also turns null once the stepper is destroyed.
        auto holder = std::make_shared<QPointer<QuantityStepper>>();
        const QString id = line.id;
        auto* stepper = new QuantityStepper(
            0, 0, available,
            [state, holder, id](int units) {
                // The choice goes into the shared state first and is then written back to the
                // stepper, so the number shown is the number that moveChosenItems will read.
                state->set(id, units);
                if (*holder)
                    (*holder)->setValue(units);
            },
            row);
        *holder = stepper;
        stepper->setObjectName(QStringLiteral("move-qty-") + line.id);
        stepper->setEnabled(available > 0);
        layout->addWidget(stepper);
        column->addWidget(row);
    }
    // Takes up the spare height, so that a few lines stay together at the top of the panel.
    column->addStretch(1);
    return body;
}

} // namespace

void OrderScreen::addFloorActions(QMenu* menu)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Only called within this function, so capturing the locals by reference is fine here. The
    // handler below runs long afterwards and therefore copies action and run. With the screen as
    // its context object, the connection ends when the screen is destroyed.
    auto add = [&](const QString& key, const QString& turkish, const QString& english, auto run) {
        QAction* action = menu->addAction(l10n.pick(turkish, english));
        action->setObjectName(QStringLiteral("action-") + key);
        // Each entry first asks entryWaitsForTicket with its own action and runs only if that
        // returns false.
        connect(action, &QAction::triggered, this, [this, action, run] {
            if (!entryWaitsForTicket(action))
                run();
        });
        return action;
    };
    // Without a table only the move and the history are offered, and m_moveItemsAction is not set
    // here.
    if (hasTable()) {
        m_moveItemsAction = add(QStringLiteral("moveItems"), QStringLiteral("Kalem Taşı"),
                                QStringLiteral("Move Items"), [this] { moveItemsAction(); });
        add(QStringLiteral("mergeTables"), QStringLiteral("Masa Birleştir"), QStringLiteral("Merge Tables"),
            [this] { mergeTablesAction(); });
    }
    add(QStringLiteral("moveTable"), QStringLiteral("Masa Taşı"), QStringLiteral("Move Table"),
        [this] { moveTableAction(); });
    add(QStringLiteral("ticketHistory"), QStringLiteral("Adisyon Geçmişi"), QStringLiteral("Ticket History"),
        [this] { historyAction(); });
}

// Asks for everything a merge needs, in this order: the confirmation, the ticketMerge approval,
// the other ticket's lock. The lock comes last so that the other table is not blocked while the
// dialogs wait for an answer. A null result means the merge must not go on, whatever the reason.
// In both directions ticketId is this screen's ticket and otherTicketId the one to lock; only the
// table names swap roles.
QCoro::Task<std::unique_ptr<TicketEditLock>> OrderScreen::consentToMerge(QString ticketId,
                                                                         QString absorbedTable,
                                                                         QString keptTable,
                                                                         QString otherTicketId)
{
    // The screen can be destroyed while a dialog or a query is awaited. The coroutines here
    // therefore hold a QPointer and test it after a co_await before they touch a member again;
    // leaving out such a test would mean using a dead object.
    QPointer<OrderScreen> self = this;
    QCoro::Task<bool> confirming = confirmMergeTables(this, absorbedTable, keptTable);
    const bool confirmed = co_await std::move(confirming);
    if (!self || !confirmed)
        co_return std::unique_ptr<TicketEditLock>();
    QCoro::Task<std::optional<User>> approving =
        requireApproval(this, m_services.approvals, Permission::ticketMerge, QStringLiteral("ticket.merge"),
                        QStringLiteral("ticket"), ticketId);
    const std::optional<User> approver = co_await std::move(approving);
    if (!self || !approver)
        co_return std::unique_ptr<TicketEditLock>();
    QCoro::Task<std::unique_ptr<TicketEditLock>> locking = lockOtherTicket(otherTicketId);
    // Needs no test of self afterwards: lockOtherTicket already returns null when the screen is
    // gone, and no member is used from here on.
    std::unique_ptr<TicketEditLock> otherLock = co_await std::move(locking);
    co_return std::move(otherLock);
}

QCoro::Task<FloorInputs> OrderScreen::loadFloor()
{
    // The local copy of the shared pointer keeps the repository alive until the load ends, even if
    // the screen and its services go away meanwhile.
    std::shared_ptr<FloorRepository> floor = m_services.floor;
    const qint64 now = m_services.floorClock->nowMs();
    QCoro::Task<FloorInputs> loading = floor->loadFloor(now);
    co_return co_await std::move(loading);
}

// The name shown for this table when a merge is confirmed. A ticket without a table, or a table
// whose name is empty, gives a dash, so the question never has a gap in it.
QString OrderScreen::currentTableName() const
{
    return hasTable() && !m_tableName.isEmpty() ? m_tableName : QStringLiteral("—");
}

// Returns the lock once it is held, or null. When acquiring fails or is refused the user has
// already been told, so callers just stop on null and add no notice of their own. The caller owns
// the lock and has to await release() when its change is done.
QCoro::Task<std::unique_ptr<TicketEditLock>> OrderScreen::lockOtherTicket(QString ticketId)
{
    QPointer<OrderScreen> self = this;
    std::unique_ptr<TicketEditLock> lock = m_services.ticketLock(ticketId, userName());
    // Starting from refused means that a throwing acquire() can never leave a state that reads as
    // a held lock.
    TicketLockState state = TicketLockState::refused;
    bool failed = false;
    // The handler only sets a flag, because the exception may arrive after the screen has been
    // destroyed. The notice is a member call and has to wait until self has been tested.
    try {
        QCoro::Task<TicketLockState> acquiring = lock->acquire();
        state = co_await std::move(acquiring);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return std::unique_ptr<TicketEditLock>();
    if (failed) {
        showNotice(QStringLiteral("Adisyon kilitlenemedi; işlem yapılmadı."),
                   QStringLiteral("The ticket could not be locked; nothing was done."),
                   QStringLiteral("ticket-lock-failed"));
        co_return std::unique_ptr<TicketEditLock>();
    }
    // Only refused turns the caller away; with any other state the lock is handed over. The
    // holder's name is read from the lock itself, which is why it is still alive at this point.
    if (state == TicketLockState::refused) {
        const QString holder = lock->holderName();
        showNotice(
            QStringLiteral("Diğer masanın adisyonunda şu an ") + holder +
                QStringLiteral(" işlem yapıyor. Biraz sonra tekrar deneyin."),
            holder + QStringLiteral(" is working on the other table's ticket right now. Try again shortly."),
            QStringLiteral("ticket-locked"));
        co_return std::unique_ptr<TicketEditLock>();
    }
    co_return lock;
}

void OrderScreen::moveItemsAction()
{
    if (!m_ticketId || !m_snapshot)
        return;
    // Money() is zero, so any paid amount above zero blocks the move. The test comes before the
    // lock is requested, so a refused attempt does not take it.
    if (m_snapshot->paidTotal() > Money()) {
        showNotice(QStringLiteral("Ödeme alınmış adisyondan kalem taşınamaz"),
                   QStringLiteral("Items cannot be moved from a ticket that has payments"),
                   QStringLiteral("move-has-payments"));
        return;
    }
    const QString ticketId = *m_ticketId;
    // The lambda carries a copy of the id, so the move stays on the ticket that was open at the
    // click even if m_ticketId changes while the lock is being acquired. The returned task is
    // dropped because nothing has to follow it.
    withTicketLock(ticketId, [this, ticketId]() -> QCoro::Task<void> { return openMoveItems(ticketId); });
}

// Deliberately has no co_await or co_return of its own: it is a plain function that returns a
// task. Its capturing lambdas are thus made outside a coroutine, which matters for the GCC
// behaviour noted at lockedPayment in OrderScreenPayments.cpp. Adding a co_await to this body
// would turn it into a coroutine.
QCoro::Task<void> OrderScreen::openMoveItems(QString ticketId)
{
    // A plain function cannot co_return, so an empty coroutine supplies the finished task.
    if (!m_snapshot)
        return []() -> QCoro::Task<void> { co_return; }();
    // Shared by the panel's body, which writes the choices, and the primary action, which reads
    // them; it lives as long as either needs it.
    auto state = std::make_shared<MoveSelection>();
    // Integer division drops the fraction, as only whole units can be moved: 2500 thousandths give
    // 2 units, 750 give 0.
    for (const TicketItem& line : m_snapshot->normalItems())
        state->available.insert(line.id, int(m_snapshot->effectiveQuantity(line).milli() / 1000));
    const AppLocalizations l10n = AppLocalizations::of(this);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Kalem Taşı"), QStringLiteral("Move Items"));
    options.objectName = QStringLiteral("move-items-panel");
    options.primaryLabel =
        l10n.pick(QStringLiteral("Hedef Masayı Seç"), QStringLiteral("Choose Target Table"));
    // A copy, because m_snapshot can change or be reset while the panel is open. The rows then
    // still match the units counted above.
    const TicketSnapshot snapshot = *m_snapshot;
    QPointer<OrderScreen> self = this;
    // If the screen is gone when a name is wanted, the name stored in the ticket line is used in
    // place of the displayed one.
    options.body = [snapshot, state, self](QWidget* parent) -> QWidget* {
        return moveItemsBody(parent, snapshot, state, [self](const TicketItem& line) {
            return self ? self->displayName(line.productId, line.productNameSnapshot)
                        : line.productNameSnapshot;
        });
    };
    // Passes on the result of moveChosenItems: true only after the items have moved, false for an
    // empty choice, a cancelled step or a refusal.
    options.primaryAction = [self, ticketId, state]() -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->moveChosenItems(ticketId, state);
    };
    // This lambda captures nothing and takes its data as parameters. Those are kept in the
    // coroutine's frame, so the options live until the dialog ends although the lambda itself is a
    // temporary.
    return [](QWidget* context, AppDialogOptions panel) -> QCoro::Task<void> {
        co_await showAppDialog(context, std::move(panel));
    }(this, std::move(options));
}

QCoro::Task<bool> OrderScreen::moveChosenItems(QString ticketId, std::shared_ptr<MoveSelection> state)
{
    QPointer<OrderScreen> self = this;
    // Taken before the first co_await, so a stepper changed later does not alter what this run
    // moves.
    const ItemQuantities selection = state->selection();
    if (selection.isEmpty()) {
        showNotice(QStringLiteral("Önce en az bir kalem seçin"),
                   QStringLiteral("Select at least one item first"), QStringLiteral("move-nothing-chosen"));
        co_return false;
    }
    QCoro::Task<FloorInputs> loading = loadFloor();
    const FloorInputs floor = co_await std::move(loading);
    if (!self)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(this);
    QCoro::Task<std::optional<DiningTable>> picking =
        showTablePicker(this, floor, m_params.tableId,
                        l10n.pick(QStringLiteral("Masa seçin"), QStringLiteral("Select a table")));
    const std::optional<DiningTable> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return false;
    QCoro::Task<std::optional<User>> approving =
        requireApproval(this, m_services.approvals, Permission::ticketMove,
                        QStringLiteral("ticket.move_items"), QStringLiteral("ticket"), ticketId);
    const std::optional<User> approver = co_await std::move(approving);
    if (!self || !approver)
        co_return false;
    // Lines going onto an occupied table change its ticket too: hold its lock meanwhile.
    std::unique_ptr<TicketEditLock> otherLock;
    // The table's ticket is looked up only now, after the picker and the approval, as the floor
    // loaded for the picker may be out of date by this time.
    const QString pickedId = picked->id;
    QCoro::Task<std::optional<Ticket>> finding = m_tickets->activeTicketForTable(pickedId);
    const std::optional<Ticket> occupant = co_await std::move(finding);
    if (!self)
        co_return false;
    // On a free table there is no second ticket, so otherLock stays null and the move runs under
    // this ticket's lock alone.
    if (occupant) {
        QCoro::Task<std::unique_ptr<TicketEditLock>> locking = lockOtherTicket(occupant->id);
        otherLock = co_await std::move(locking);
        if (!self || !otherLock)
            co_return false;
    }
    // The local shared pointer keeps the service alive during the move, even if the screen is
    // closed before it finishes.
    std::shared_ptr<TicketService> tickets = m_tickets;
    const std::optional<QString> user = userId();
    QCoro::Task<Result<QString>> moving = tickets->moveItems(selection, ticketId, pickedId, user);
    const Result<QString> moved = co_await std::move(moving);
    // Released before self is tested and before the result is read, so the other ticket is let go
    // even when the move was refused or the screen is gone.
    if (otherLock) {
        QCoro::Task<void> releasing = otherLock->release();
        co_await std::move(releasing);
    }
    if (!self)
        co_return false;
    if (!moved.ok()) {
        showRefusal(moved.error());
        co_return false;
    }
    // Counts lines, not units: 3 of one item and 2 of another are announced as 2.
    const QString lines = QString::number(selection.size());
    showNotice(lines + QStringLiteral(" kalem ") + picked->name + QStringLiteral(" masasına taşındı"),
               lines + QStringLiteral(" items moved to table ") + picked->name,
               QStringLiteral("items-moved"));
    co_return true;
}

void OrderScreen::mergeTablesAction()
{
    if (!m_ticketId)
        return;
    const QString ticketId = *m_ticketId;
    withTicketLock(ticketId, [this, ticketId]() -> QCoro::Task<void> { return mergeOtherTable(ticketId); });
}

// Merges the picked table's ticket into this one, so the screen stays where it is.
// moveToOtherTable merges in the opposite direction.
QCoro::Task<void> OrderScreen::mergeOtherTable(QString ticketId)
{
    QPointer<OrderScreen> self = this;
    QCoro::Task<FloorInputs> loading = loadFloor();
    const FloorInputs floor = co_await std::move(loading);
    if (!self)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    QCoro::Task<std::optional<DiningTable>> picking =
        showTablePicker(this, floor, m_params.tableId,
                        l10n.pick(QStringLiteral("Birleştirilecek masayı seçin"),
                                  QStringLiteral("Select the table to merge")),
                        TablePickFilter::occupiedOnly);
    const std::optional<DiningTable> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    const QString pickedId = picked->id;
    QCoro::Task<std::optional<Ticket>> finding = m_tickets->activeTicketForTable(pickedId);
    const std::optional<Ticket> other = co_await std::move(finding);
    if (!self)
        co_return;
    // The picker offers occupied tables as they were when the floor was loaded; the ticket may
    // have been closed since.
    if (!other) {
        showNotice(QStringLiteral("Bu masada artık açık adisyon yok"),
                   QStringLiteral("That table has no open ticket any more"), QStringLiteral("merge-refused"));
        co_return;
    }
    QCoro::Task<std::unique_ptr<TicketEditLock>> consenting =
        consentToMerge(ticketId, picked->name, currentTableName(), other->id);
    std::unique_ptr<TicketEditLock> otherLock = co_await std::move(consenting);
    if (!self || !otherLock)
        co_return;
    std::shared_ptr<TicketService> tickets = m_tickets;
    const QString otherId = other->id;
    const std::optional<QString> user = userId();
    // The first ticket is absorbed and the second is kept, so the order of these two ids decides
    // which table keeps the bill.
    QCoro::Task<Result<bool>> merging = tickets->mergeTickets(otherId, ticketId, user);
    const Result<bool> merged = co_await std::move(merging);
    QCoro::Task<void> releasing = otherLock->release();
    co_await std::move(releasing);
    if (!self)
        co_return;
    showMergeOutcome(merged);
}

void OrderScreen::showMergeOutcome(const Result<bool>& merged)
{
    // The order of the tests matters: value() is only read once ok() holds. A successful call can
    // still carry false, which means that no merge took place.
    if (!merged.ok())
        showRefusal(merged.error());
    else if (!merged.value())
        showNotice(QStringLiteral("Adisyonlar birleştirilemedi: biri artık açık değil"),
                   QStringLiteral("The tickets could not be merged: one of them is no longer open"),
                   QStringLiteral("merge-refused"));
    else
        showNotice(QStringLiteral("Adisyonlar birleştirildi"), QStringLiteral("Tickets merged"),
                   QStringLiteral("tickets-merged"));
}

void OrderScreen::moveTableAction()
{
    if (!m_ticketId)
        return;
    const QString ticketId = *m_ticketId;
    // Carries the target table's id out of the locked step. It stays empty unless the ticket
    // really ended up on another table, and openAfterMove leaves the screen only when it is set.
    auto landed = std::make_shared<std::optional<QString>>();
    std::function<QCoro::Task<void>()> step = [this, ticketId, landed]() -> QCoro::Task<void> {
        return moveToOtherTable(ticketId, landed);
    };
    openAfterMove(ticketId, std::move(step), landed);
}

QCoro::Task<void> OrderScreen::openAfterMove(QString ticketId,
                                             std::function<QCoro::Task<void>()> step,
                                             std::shared_ptr<std::optional<QString>> landed)
{
    QPointer<OrderScreen> self = this;
    // Navigation waits until withTicketLock has finished with the step. Its bool is not consulted,
    // since a step that ran may still have been cancelled or refused; landed alone tells whether
    // the ticket moved.
    QCoro::Task<bool> locked = withTicketLock(ticketId, std::move(step));
    co_await std::move(locked);
    if (!self || !*landed)
        co_return;
    // The ticket now lives on the picked table (alone or merged): open that table's screen.
    const QString tableId = **landed;
    // Cleared before navigating, so whatever runs while the screen is being left finds no ticket
    // on it.
    m_ticketId.reset();
    if (AppRouter* router = AppRouter::of(this))
        router->go(QStringLiteral("/tables/") + tableId);
}

// A free table takes the ticket as it is, with the ticketMove approval. An occupied one absorbs it
// into its own ticket, with the ticketMerge approval asked by consentToMerge. Both ways set landed
// only after success.
QCoro::Task<void> OrderScreen::moveToOtherTable(QString ticketId,
                                                std::shared_ptr<std::optional<QString>> landed)
{
    QPointer<OrderScreen> self = this;
    QCoro::Task<FloorInputs> loading = loadFloor();
    const FloorInputs floor = co_await std::move(loading);
    if (!self)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    QCoro::Task<std::optional<DiningTable>> picking = showTablePicker(
        this, floor, m_params.tableId, l10n.pick(QStringLiteral("Masa Taşı"), QStringLiteral("Move Table")));
    const std::optional<DiningTable> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    const QString pickedId = picked->id;
    QCoro::Task<std::optional<Ticket>> finding = m_tickets->activeTicketForTable(pickedId);
    const std::optional<Ticket> occupant = co_await std::move(finding);
    if (!self)
        co_return;
    std::shared_ptr<TicketService> tickets = m_tickets;
    if (!occupant) {
        QCoro::Task<std::optional<User>> approving =
            requireApproval(this, m_services.approvals, Permission::ticketMove, QStringLiteral("ticket.move"),
                            QStringLiteral("ticket"), ticketId);
        const std::optional<User> approver = co_await std::move(approving);
        if (!self || !approver)
            co_return;
        const std::optional<QString> user = userId();
        QCoro::Task<Result<bool>> moving = tickets->moveTable(ticketId, pickedId, user);
        const Result<bool> moved = co_await std::move(moving);
        if (!self)
            co_return;
        if (!moved.ok()) {
            showRefusal(moved.error());
            co_return;
        }
        // No error, but no move either: the table was free at the lookup above and may have been
        // taken while the approval was being given.
        if (!moved.value()) {
            showNotice(
                QStringLiteral("Adisyon taşınamadı: masa dolu ya da adisyon artık açık değil"),
                QStringLiteral(
                    "The ticket could not be moved: the table is taken or the ticket is no longer open"),
                QStringLiteral("move-refused"));
            co_return;
        }
        showNotice(QStringLiteral("Adisyon ") + picked->name + QStringLiteral(" masasına taşındı"),
                   QStringLiteral("Ticket moved to table ") + picked->name, QStringLiteral("table-moved"));
        *landed = picked->id;
        co_return;
    }
    // Here this table is the absorbed one and the picked table is kept, the reverse of
    // mergeOtherTable.
    QCoro::Task<std::unique_ptr<TicketEditLock>> consenting =
        consentToMerge(ticketId, currentTableName(), picked->name, occupant->id);
    std::unique_ptr<TicketEditLock> otherLock = co_await std::move(consenting);
    if (!self || !otherLock)
        co_return;
    // This ticket ends here and the screen goes to the picked table: stop following it, so its
    // end is neither announced nor answered by leaving for the floor.
    if (m_snapshotWatch)
        m_snapshotWatch->deleteLater();
    // deleteLater() leaves the watch in existence until the event loop runs, so the pointer is
    // cleared at once and no longer refers to it.
    m_snapshotWatch = nullptr;
    const QString occupantId = occupant->id;
    const std::optional<QString> user = userId();
    QCoro::Task<Result<bool>> merging = tickets->mergeTickets(ticketId, occupantId, user);
    const Result<bool> merged = co_await std::move(merging);
    QCoro::Task<void> releasing = otherLock->release();
    co_await std::move(releasing);
    if (!self)
        co_return;
    showMergeOutcome(merged);
    // After a failed or refused merge the ticket remains on this screen, so the watch given up
    // before the merge has to be started again.
    if (merged.ok() && merged.value())
        *landed = picked->id;
    else
        follow(ticketId);
}

QCoro::Task<void> OrderScreen::historyAction()
{
    // Answers with a notice where the moves above return silently. The history is opened without
    // the ticket-edit lock.
    if (!m_ticketId) {
        showNoTicketYet();
        co_return;
    }
    const QString ticketId = *m_ticketId;
    QCoro::Task<void> showing = showTicketHistory(this, m_tickets->database(), ticketId);
    co_await std::move(showing);
}
