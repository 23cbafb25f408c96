/*
 * Books one cash movement through a form, after an approval. The coroutine waits for the approved
 * user, then for the dialog, whose primary action checks the amount, calls the repository and
 * answers true only when the movement was booked. The body builder and that action share the input
 * fields through a MovementForm. Widgets may vanish during a wait, so they are held weakly and
 * tested before use.
 */
#include "payments/ui/CashMovementDialog.h"

#include "payments/MoneyText.h"
#include "payments/PaymentRefusal.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/DayApproval.h"
#include "payments/ui/MoneyInputField.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The builder fills this when the body is made and the action reads it later. A QPointer turns
// null once its widget is destroyed, so a late action finds null instead of a dangling pointer.
struct MovementForm
{
    QPointer<MoneyInputField> amount;
    QPointer<FormTextField> reason;
};

} // namespace

QCoro::Task<bool> cashMovementDialog(QWidget* context, DayServices services, QString type)
{
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<QString>> approving =
        approvedSignedInUser(context, services.approvals, services.session, Permission::cashDrawer,
                             QStringLiteral("cash.") + type);
    const std::optional<QString> approved = co_await std::move(approving);
    if (!approved || !screen)
        co_return false;
    const QString userId = *approved;
    const AppLocalizations l10n = AppLocalizations::of(screen);
    // Chooses the title only; the booking receives the type string itself.
    const bool in = type == QStringLiteral("IN");

    auto form = std::make_shared<MovementForm>();
    AppDialogOptions options;
    options.objectName = QStringLiteral("cashMovementDialog");
    options.title = in ? l10n.pick(QStringLiteral("Kasa giriş"), QStringLiteral("Cash in"))
                       : l10n.pick(QStringLiteral("Kasa çıkış"), QStringLiteral("Cash out"));
    options.body = [form, l10n](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        form->amount = new MoneyInputField(l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount")),
                                           QStringLiteral("cash-amount"), true, std::nullopt, body);
        column->addWidget(form->amount);
        form->reason = new FormTextField(QStringLiteral("cash-reason"),
                                         l10n.pick(QStringLiteral("Açıklama"), QStringLiteral("Reason")),
                                         QString(), body);
        column->addWidget(form->reason);
        column->addStretch();
        return body;
    };
    WorkPeriodRepository& workPeriods = services.workPeriods;
    // After its wait the action still reads form and l10n from the closure, so the closure must
    // live until the coroutine ends.
    options.primaryAction = [form, &workPeriods, userId, type, l10n]() -> QCoro::Task<bool> {
        if (!form->amount || !form->reason || !form->amount->validate())
            co_return false;
        // Clears a refusal left by an earlier attempt.
        form->reason->setError(std::nullopt);
        // The fallback of zero cannot be booked: the book takes 0.01 or more.
        const Money amount = tryParseMoneyField(form->amount->text()).value_or(Money::zero);
        const QString note = form->reason->text().trimmed();
        const std::optional<QString> reason = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        QCoro::Task<Result<QString>> booking = workPeriods.addCashMovement(amount, reason, type, userId);
        const Result<QString> booked = co_await std::move(booking);
        if (booked)
            co_return true;
        // A refusal of the book itself (a note too long, an amount out of bounds) stays in the form.
        if (form->reason && cashMovementFieldOf(booked.error()) == CashMovementField::reason)
            form->reason->setError(booked.error().text(l10n.language()));
        else if (form->amount) {
            // validate() displays the refusal; clearing it afterwards lets the next attempt judge
            // the corrected amount afresh.
            form->amount->setRefusal(booked.error().text(l10n.language()));
            form->amount->validate();
            form->amount->setRefusal(std::nullopt);
        }
        co_return false;
    };
    QCoro::Task<bool> showing = showAppDialog(screen, std::move(options));
    const bool booked = co_await std::move(showing);
    // A vanished screen costs only the message; the booking stands and is still reported.
    if (booked && screen)
        showSavedSnackBar(screen);
    co_return booked;
}
