/*
 * Builds the discount side panel from a ticket snapshot and carries its outcome to the ticket
 * service. The fields write into one shared DiscountForm, which the primary action parses when
 * pressed: a parse error appears under the value field, and a good value goes through approval and
 * then to the write. The remove button takes the same approval and write path with no value and
 * closes the panel itself. A plain function opens the panel, and the public coroutine only waits
 * for its finished signal.
 */
#include "pos/ui/DiscountDialog.h"

#include "backoffice/ui/RequireApproval.h"
#include "pos/DiscountInput.h"
#include "pos/TicketService.h"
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

// What the panel holds while open, shared by the field handlers and the primary action through one
// shared_ptr. The text stays as typed and is parsed only when the primary action runs. The widget
// pointers are QPointer because the form can outlive the widgets.
struct DiscountForm
{
    DiscountMode mode = DiscountMode::percent;
    QString value;
    QString note;
    QPointer<QLabel> error;
    QPointer<QLineEdit> field;
};

// These codes are the segment values the mode handler compares with and also the endings of the
// segments' keys, so changing one changes a key such as "discount-mode-PERCENT".
const QString percentCode = QStringLiteral("PERCENT");
const QString amountCode = QStringLiteral("AMOUNT");

// Approval, then the write; true when it wrote.
QCoro::Task<bool> applyTicketDiscount(QPointer<QWidget> context,
                                      ApprovalService* approvals,
                                      std::shared_ptr<TicketService> tickets,
                                      QString ticketId,
                                      std::optional<DiscountValue> value,
                                      QString note,
                                      std::optional<QString> userId,
                                      AppLocalizations l10n)
{
    if (!context)
        co_return false;
    // Approval comes first: without an approver the function returns false before the service is
    // touched. The approver's id is later passed beside the acting user's id, as the two can
    // differ.
    const std::optional<User> approver =
        co_await requireApproval(context, *approvals, Permission::paymentDiscount,
                                 QStringLiteral("payment.discount"), QStringLiteral("ticket"), ticketId);
    if (!approver)
        co_return false;
    const QString reason = note.trimmed();
    // Every argument a named value: GCC destroys a temporary of a conditional twice across a
    // co_await.
    const std::optional<Money> amount = value ? value->amount : std::nullopt;
    // With no value, both the amount and the percentage are empty; that is how a removal reaches
    // setDiscount.
    const std::optional<qint64> percentBp = value ? value->percentBp : std::nullopt;
    std::optional<QString> stored;
    // A note of blanks only goes on as no reason, not as an empty string.
    if (!reason.isEmpty())
        stored = reason;
    const QString approverId = approver->id;
    QCoro::Task<Result<void>> writing =
        tickets->setDiscount(ticketId, amount, stored, userId, percentBp, approverId);
    const Result<void> written = co_await std::move(writing);
    if (!written.ok()) {
        // The context may have been destroyed during the approval or the write, so it is tested
        // again before the message. The result is false either way.
        if (context)
            SnackBar::show(context, written.error().text(l10n.language()), std::nullopt,
                           QStringLiteral("order-refusal"));
        co_return false;
    }
    co_return true;
}

// Serves the remove button, which is not the dialog's primary action and so has to dismiss the
// panel itself. It does that only after a successful write; without approval, or after a refusal,
// the panel stays open.
QCoro::Task<void> removeDiscount(QPointer<QWidget> context,
                                 ApprovalService* approvals,
                                 std::shared_ptr<TicketService> tickets,
                                 QString ticketId,
                                 std::optional<QString> userId,
                                 AppLocalizations l10n,
                                 std::shared_ptr<QPointer<AppDialog>> panel)
{
    const bool removed = co_await applyTicketDiscount(context, approvals, tickets, ticketId, std::nullopt,
                                                      QString(), userId, l10n);
    if (removed && *panel)
        (*panel)->dismiss();
}

// Builds and opens the panel outside any coroutine: GCC destroys lambda captures made inside
// one twice.
QPointer<AppDialog> openDiscountDialog(QWidget* context,
                                       std::shared_ptr<TicketService> tickets,
                                       ApprovalService& approvalService,
                                       const TicketSnapshot& snapshot,
                                       const std::optional<QString>& userId)
{
    std::optional<TicketDiscount> existing;
    // Only a discount without a ticketItemId belongs to the ticket as a whole. Item discounts are
    // passed over and the first match prefills the form; with no match the remove button is not
    // built.
    for (const TicketDiscount& discount : snapshot.discounts) {
        if (!discount.ticketItemId) {
            existing = discount;
            break;
        }
    }
    auto form = std::make_shared<DiscountForm>();
    form->mode = discountModeOf(existing);
    form->value = discountValueText(existing);
    form->note = existing ? existing->reason.value_or(QString()) : QString();
    const AppLocalizations l10n = AppLocalizations::of(context);
    const QString ticketId = snapshot.ticket.id;
    const Money subtotal = snapshot.totals.subtotal;
    ApprovalService* approvals = &approvalService;
    QPointer<QWidget> guard = context;
    // The body's handlers need the dialog before it exists. They share this holder, which is
    // filled once open has returned, and read it only after a click.
    auto panel = std::make_shared<QPointer<AppDialog>>();

    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount"));
    options.objectName = QStringLiteral("discountDialog");
    options.body = [form, l10n, existing, guard, approvals, tickets, ticketId, userId,
                    panel](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const QString percentLabel = l10n.pick(QStringLiteral("Yüzde (%)"), QStringLiteral("Percent (%)"));
        const QString amountLabel = l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount"));
        auto* valueLabel = makeLabel(QString(), TextStyle::titleSmall, body);
        auto* field = new QLineEdit(form->value, body);
        field->setObjectName(QStringLiteral("discount-value"));
        form->field = field;
        auto label = [form, valueLabel, field, percentLabel, amountLabel] {
            const bool percent = form->mode == DiscountMode::percent;
            valueLabel->setText(percent ? percentLabel : amountLabel);
            field->setPlaceholderText(percent ? QStringLiteral("% ") : QStringLiteral("₺ "));
        };
        column->addWidget(new SegmentedChoice(
            QStringLiteral("discount-mode"), {{percentCode, percentLabel}, {amountCode, amountLabel}},
            form->mode == DiscountMode::percent ? percentCode : amountCode,
            [form, label](const QString& code) {
                // Switching the mode keeps the typed text: "10" entered as a percentage is parsed
                // as an amount once the mode is amount.
                form->mode = code == percentCode ? DiscountMode::percent : DiscountMode::amount;
                label();
            },
            body));
        column->addWidget(valueLabel);
        column->addWidget(field);
        QObject::connect(field, &QLineEdit::textChanged, body, [form](const QString& text) {
            form->value = text;
            // An edit hides the error because it spoke of the earlier text. The label is created
            // further down, so it is looked up through the form at edit time.
            if (form->error)
                form->error->hide();
        });
        QLabel* error = makeLabel(QString(), TextStyle::bodySmall, body);
        error->setObjectName(QStringLiteral("discount-error"));
        setTextColor(error, AppTheme::of(parent).error());
        error->hide();
        form->error = error;
        column->addWidget(error);
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Açıklama"), QStringLiteral("Note")),
                                    TextStyle::titleSmall, body));
        auto* note = new QLineEdit(form->note, body);
        note->setObjectName(QStringLiteral("discount-note"));
        QObject::connect(note, &QLineEdit::textChanged, body,
                         [form](const QString& text) { form->note = text; });
        column->addWidget(note);
        if (existing) {
            column->addSpacing(8);
            auto* remove = new QPushButton(
                l10n.pick(QStringLiteral("İndirimi kaldır"), QStringLiteral("Remove discount")), body);
            remove->setObjectName(QStringLiteral("discount-remove"));
            remove->setProperty("variant", "dangerText");
            // The returned task is dropped. A QCoro task starts at once and runs on without its
            // handle, which is why removeDiscount takes its arguments by value.
            QObject::connect(remove, &QPushButton::clicked, body, [=] {
                removeDiscount(guard, approvals, tickets, ticketId, userId, l10n, panel);
            });
            column->addWidget(remove);
        }
        column->addStretch(1);
        label();
        return body;
    };
    options.primaryAction = [form, guard, approvals, tickets, ticketId, subtotal, userId,
                             l10n]() -> QCoro::Task<bool> {
        const std::variant<DiscountValue, UserError> parsed =
            parseDiscountInput(form->mode, form->value, subtotal);
        if (const UserError* error = std::get_if<UserError>(&parsed)) {
            if (form->error) {
                form->error->setText(error->text(l10n.language()));
                form->error->show();
            }
            // This lambda is not a coroutine, so the early false has to be wrapped in a task by a
            // small coroutine that captures nothing.
            return [](bool value) -> QCoro::Task<bool> { co_return value; }(false);
        }
        return applyTicketDiscount(guard, approvals, tickets, ticketId, std::get<DiscountValue>(parsed),
                                   form->note, userId, l10n);
    };
    QPointer<AppDialog> opened = AppDialog::open(context, std::move(options));
    *panel = opened;
    return opened;
}

} // namespace

QCoro::Task<void> showDiscountDialog(QWidget* context,
                                     std::shared_ptr<TicketService> tickets,
                                     ApprovalService& approvalService,
                                     TicketSnapshot snapshot,
                                     std::optional<QString> userId)
{
    QPointer<AppDialog> opened =
        openDiscountDialog(context, std::move(tickets), approvalService, snapshot, userId);
    // A null pointer means there is no panel to wait for, and the coroutine then ends at once.
    if (opened)
        co_await qCoro(opened.data(), &AppDialog::finished);
}
