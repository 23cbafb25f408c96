/*
 * Opens a side panel for one ticket line and carries out what the user picks there. An unsent line
 * gets a quantity, a note and a remove button; a sent one gets a kind of correction, a quantity
 * and a reason. The fields write into a shared ItemActionsState, and the ticket service is called
 * only when the user saves, applies or removes. Removing and correcting first wait for an
 * approval, and a refusal by the service appears in a snack bar while the panel stays open.
 * Callbacks and coroutines can outlast the widgets, so they hold these through QPointer.
 */
#include "pos/ui/ItemActionsDialog.h"

#include "backoffice/ui/RequireApproval.h"
#include "core/enums/EnumCodes.h"
#include "pos/ItemActionsState.h"
#include "pos/TicketService.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The permission a correction needs, paired with the action name handed to requireApproval.
struct Gate
{
    Permission permission;
    QString action;
};

// Gift and waste have permissions of their own; any other kind falls to the default and is
// approved as a void of a sent item.
Gate gateFor(TicketItemKind kind)
{
    switch (kind) {
    case TicketItemKind::gift:
        return {Permission::itemGift, QStringLiteral("item.gift")};
    case TicketItemKind::waste:
        return {Permission::itemWaste, QStringLiteral("item.waste")};
    default:
        return {Permission::itemVoidSent, QStringLiteral("item.void")};
    }
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    return makeLabel(text, TextStyle::titleSmall, parent);
}

} // namespace

namespace {

// A stepper that takes every value it reports, within the state's bounds.
QuantityStepper* boundStepper(const std::shared_ptr<ItemActionsState>& state,
                              std::optional<int> max,
                              QWidget* parent)
{
    // The callback needs the stepper before it exists, so it captures this holder, which is filled
    // after construction. A QPointer inside also turns null when the stepper is destroyed, while
    // the callback may still be held.
    auto holder = std::make_shared<QPointer<QuantityStepper>>();
    auto* stepper = new QuantityStepper(
        state->quantity(), 1, max,
        [state, holder](int units) {
            state->setQuantity(units);
            // Shows the quantity the state settled on, which need not be the number the stepper
            // reported.
            if (*holder)
                (*holder)->setValue(state->quantity());
        },
        parent);
    *holder = stepper;
    return stepper;
}

// The body of an unsent line; "Remove from cart" runs `onRemove`.
QWidget* unsentBody(const std::shared_ptr<ItemActionsState>& state,
                    std::function<void()> onRemove,
                    QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(fieldLabel(l10n.pick(QStringLiteral("Adet"), QStringLiteral("Quantity")), body));
    // No upper bound for an unsent line, unlike a sent one, where the remaining units are the
    // limit.
    column->addWidget(boundStepper(state, std::nullopt, body), 0, Qt::AlignLeft);
    column->addWidget(fieldLabel(l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")), body));
    auto* note = new QLineEdit(state->note, body);
    note->setObjectName(QStringLiteral("item-note"));
    note->setPlaceholderText(
        l10n.pick(QStringLiteral("Ör. az pişmiş, acısız…"), QStringLiteral("e.g. rare, not spicy…")));
    // Typing changes only the state; the saved note is compared and written in applyItemAction.
    QObject::connect(note, &QLineEdit::textChanged, body,
                     [state](const QString& text) { state->note = text; });
    column->addWidget(note);
    auto* remove = new QPushButton(
        l10n.pick(QStringLiteral("Sepetten çıkar"), QStringLiteral("Remove from cart")), body);
    remove->setObjectName(QStringLiteral("item-remove"));
    remove->setProperty("variant", "dangerText");
    QObject::connect(remove, &QPushButton::clicked, body, [onRemove] { onRemove(); });
    column->addWidget(remove);
    column->addStretch(1);
    return body;
}

// Builds the form for a correction and hands its error label back through reasonError, so that
// applyItemAction, which has no other access to the form, can show it.
QWidget* sentBody(const std::shared_ptr<ItemActionsState>& state,
                  const std::shared_ptr<QPointer<QLabel>>& reasonError,
                  QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new WrappedLabel(
        l10n.pick(
            QStringLiteral("Mutfağa gönderilmiş kalem silinmez; iptal, ikram veya zayi olarak işaretlenir."),
            QStringLiteral("Items sent to the kitchen are not deleted; they are marked as void, "
                           "complimentary or waste.")),
        body));
    // The segments carry enum codes, and the callback turns the chosen code back with enumByCode,
    // so both directions must use the same codes.
    const QList<SegmentedChoice::Segment> kinds{
        {enumCode(TicketItemKind::voided), l10n.pick(QStringLiteral("İptal"), QStringLiteral("Void"))},
        {enumCode(TicketItemKind::gift), l10n.pick(QStringLiteral("İkram"), QStringLiteral("Complimentary"))},
        {enumCode(TicketItemKind::waste), l10n.pick(QStringLiteral("Zayi"), QStringLiteral("Waste"))},
    };
    column->addWidget(new SegmentedChoice(
        QStringLiteral("item-kind"), kinds, enumCode(state->kind()),
        [state, reasonError](const QString& code) {
            state->setKind(enumByCode<TicketItemKind>(code));
            // Whether a reason is missing is asked again after the kind is set; if the new kind
            // makes the form acceptable, an error shown earlier goes away.
            if (*reasonError && !state->reasonMissing())
                (*reasonError)->hide();
        },
        body));
    column->addWidget(fieldLabel(l10n.pick(QStringLiteral("Miktar"), QStringLiteral("Quantity")), body));
    // A correction cannot ask for more than the units still left on the line.
    column->addWidget(boundStepper(state, state->remainingUnits(), body), 0, Qt::AlignLeft);
    column->addWidget(fieldLabel(l10n.pick(QStringLiteral("Neden"), QStringLiteral("Reason")), body));
    auto* reason = new QLineEdit(body);
    reason->setObjectName(QStringLiteral("item-reason"));
    QObject::connect(reason, &QLineEdit::textChanged, body,
                     [state](const QString& text) { state->reason = text; });
    column->addWidget(reason);
    QLabel* error =
        makeLabel(l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required")),
                  TextStyle::bodySmall, body);
    error->setObjectName(QStringLiteral("item-reason-error"));
    setTextColor(error, AppTheme::of(parent).error());
    // Hidden until an attempt to apply finds the reason missing.
    error->hide();
    *reasonError = error;
    column->addWidget(error);
    column->addStretch(1);
    return body;
}

// Does nothing once the page is gone, as there is no widget left to show the message on.
void showRefusal(const QPointer<QWidget>& context, const AppLocalizations& l10n, const UserError& error)
{
    if (context)
        SnackBar::show(context, error.text(l10n.language()), std::nullopt, QStringLiteral("order-refusal"));
}

// "Remove from cart": approved by `itemVoid`, then the line goes and the panel closes.
QCoro::Task<void> removeLine(QPointer<QWidget> context,
                             ApprovalService* approvals,
                             std::shared_ptr<TicketService> tickets,
                             std::shared_ptr<ItemActionsState> state,
                             std::shared_ptr<QPointer<AppDialog>> panel,
                             AppLocalizations l10n)
{
    // The parameters are taken by value because the click handler does not await this task: the
    // coroutine keeps its own copies across each co_await.
    if (!context)
        co_return;
    const std::optional<User> approver =
        co_await requireApproval(context, *approvals, Permission::itemVoid, QStringLiteral("item.remove"),
                                 QStringLiteral("ticket"), state->line().id);
    // The page may have closed while the approval was pending, so the guard is tested again before
    // anything is written.
    if (!approver || !context)
        co_return;
    // Quantity zero is how the line is taken off the ticket. The panel is dismissed only after
    // this succeeds, so a refusal leaves it open for another try.
    const Result<void> removed = co_await tickets->changeItemQuantity(state->line().id, Quantity(0));
    if (!removed.ok()) {
        showRefusal(context, l10n, removed.error());
        co_return;
    }
    if (*panel)
        (*panel)->dismiss();
}

// "Save" of an unsent line, "Apply" of a sent one; true closes the panel.
QCoro::Task<bool> applyItemAction(QPointer<QWidget> context,
                                  ApprovalService* approvals,
                                  std::shared_ptr<TicketService> tickets,
                                  std::shared_ptr<ItemActionsState> state,
                                  std::shared_ptr<QPointer<QLabel>> reasonError,
                                  std::optional<QString> userId,
                                  AppLocalizations l10n)
{
    // An unsent line is written without an approval, in up to two steps: the quantity, then the
    // note. Each is skipped when nothing changed, and the first refusal ends the action with
    // false, which keeps the panel open.
    if (state->unsent()) {
        if (const std::optional<Quantity> quantity = state->changedQuantity()) {
            const Result<void> changed = co_await tickets->changeItemQuantity(state->line().id, *quantity);
            if (!changed.ok()) {
                showRefusal(context, l10n, changed.error());
                co_return false;
            }
        }
        // A line without a note compares as an empty text, so a field left blank or holding only
        // spaces causes no write.
        if (state->note.trimmed() != state->line().note.value_or(QString())) {
            const Result<void> noted = co_await tickets->setItemNote(state->line().id, state->note);
            if (!noted.ok()) {
                showRefusal(context, l10n, noted.error());
                co_return false;
            }
        }
        co_return true;
    }
    // Checked before the approval, so nobody is asked to approve a form that cannot be applied
    // yet.
    if (state->reasonMissing()) {
        if (*reasonError)
            (*reasonError)->show();
        co_return false;
    }
    // The approval needs a live page as its context.
    if (!context)
        co_return false;
    // Read at the time of applying, so the permission matches the kind chosen last.
    const Gate gate = gateFor(state->kind());
    const std::optional<User> approver = co_await requireApproval(
        context, *approvals, gate.permission, gate.action, QStringLiteral("ticket"), state->line().id);
    // Without an approver nothing is written and the panel stays open with its fields as they
    // were.
    if (!approver)
        co_return false;
    const QString reason = state->reason.trimmed();
    // Every argument a named value: GCC destroys a temporary of a conditional twice across a
    // co_await.
    std::optional<QString> why;
    // Where the kind accepts a blank reason, the service receives none instead of an empty text.
    if (!reason.isEmpty())
        why = reason;
    const QString itemId = state->line().id;
    const Quantity quantity = Quantity::fromUnits(state->quantity());
    // Both people go to the service: userId as passed by the caller, and the user who approved.
    const std::optional<QString> approverId = approver->id;
    QCoro::Task<Result<void>> correcting =
        tickets->correctItem(itemId, state->kind(), quantity, why, userId, true, approverId);
    const Result<void> corrected = co_await std::move(correcting);
    if (!corrected.ok()) {
        showRefusal(context, l10n, corrected.error());
        co_return false;
    }
    co_return true;
}

// Builds and opens the panel outside any coroutine: GCC destroys lambda captures made inside
// one twice.
QPointer<AppDialog> openItemActions(QWidget* context,
                                    std::shared_ptr<TicketService> tickets,
                                    ApprovalService& approvalService,
                                    std::shared_ptr<ItemActionsState> state,
                                    const QString& displayName,
                                    const std::optional<QString>& userId)
{
    // The closures below keep this guard instead of the raw pointer, as they may run after the
    // page has closed.
    QPointer<QWidget> guard = context;
    const AppLocalizations l10n = AppLocalizations::of(context);
    // Both holders start empty because the closures are made before the widgets: sentBody fills
    // the first while the body is built, and the second is filled once the panel is open.
    auto reasonError = std::make_shared<QPointer<QLabel>>();
    auto panel = std::make_shared<QPointer<AppDialog>>();
    ApprovalService* approvals = &approvalService;

    auto remove = [guard, approvals, tickets, state, panel, l10n] {
        removeLine(guard, approvals, tickets, state, panel, l10n);
    };

    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Kalem İşlemleri"), QStringLiteral("Item Actions"));
    options.subtitle = displayName;
    options.objectName = QStringLiteral("itemActionsDialog");
    options.primaryLabel = state->unsent() ? l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"))
                                           : l10n.pick(QStringLiteral("Uygula"), QStringLiteral("Apply"));
    // The dialog supplies the parent and calls this to build its content; the same unsent() test
    // picks the body here, the button label above and the branch in applyItemAction.
    options.body = [state, reasonError, remove](QWidget* parent) -> QWidget* {
        if (state->unsent())
            return unsentBody(
                state, [remove] { remove(); }, parent);
        return sentBody(state, reasonError, parent);
    };
    options.primaryAction = [guard, approvals, tickets, state, reasonError, userId, l10n] {
        // The task's result decides whether the panel closes: true closes it, false leaves it
        // open.
        return applyItemAction(guard, approvals, tickets, state, reasonError, userId, l10n);
    };
    // Only now is there a panel to point to; removeLine reads this holder after its own waits and
    // skips the dismissal if the panel is gone.
    QPointer<AppDialog> opened = AppDialog::open(context, std::move(options));
    *panel = opened;
    return opened;
}

} // namespace

// Runs for as long as the panel is open, so a caller that awaits it continues after the panel has
// finished. The approval service is held by reference and by raw pointer throughout, so it must
// outlive the panel and any action started from it.
QCoro::Task<void> showItemActions(QWidget* context,
                                  std::shared_ptr<TicketService> tickets,
                                  ApprovalService& approvalService,
                                  TicketItem line,
                                  QString displayName,
                                  TicketSnapshot snapshot,
                                  std::optional<QString> userId)
{
    // Shared, because the body, the buttons and the running actions all read and write this one
    // state.
    auto state = std::make_shared<ItemActionsState>(line, snapshot);
    // A line with nothing to do opens no panel, and the task ends at once.
    if (!state->hasActions())
        co_return;
    QPointer<AppDialog> opened =
        openItemActions(context, std::move(tickets), approvalService, state, displayName, userId);
    // Waits only if the panel could be opened; a null pointer has no signal to wait for.
    if (opened)
        co_await qCoro(opened.data(), &AppDialog::finished);
}
