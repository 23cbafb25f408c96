/*
 * Records one payment for all that remains due on a ticket. showQuickPayment() loads the usable
 * payment methods and the due amount into a shared state, opens the panel on it and waits for the
 * panel to finish. The chips write the chosen index into that state, and the primary action runs
 * takePayment(), which records the payment and notes there whether the ticket is settled. That
 * note, not the way the panel was closed, is the answer to the caller.
 */
#include "pos/ui/QuickPaymentPanel.h"

#include "core/money/MoneyFormatter.h"
#include "data/AppDatabase.h"
#include "payments/PaymentService.h"
#include "pos/TicketService.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shared by the panel's body, its action and the waiting coroutine, so it lives as long as the
// last of them.
struct QuickPaymentState
{
    QList<PaymentMethod> methods;
    // An index into methods, valid only when that list is not empty; 0 preselects the first method
    // in the query's order.
    int chosen = 0;
    Money due;
    // Stays false unless a payment was recorded, so closing the panel or a refused payment answers
    // false.
    bool settled = false;
};

// Everything comes by value: the coroutine's frame then owns its copies, and the shared pointers
// keep the service and the state alive even if the panel goes during the write. True means the
// payment was recorded, not that the ticket is settled.
QCoro::Task<bool> takePayment(QPointer<QWidget> context,
                              std::shared_ptr<TicketService> tickets,
                              std::shared_ptr<QuickPaymentState> state,
                              QString ticketId,
                              std::optional<QString> userId,
                              AppLocalizations l10n)
{
    // Without a method there is nothing to index, so no payment is tried.
    if (state->methods.isEmpty())
        co_return false;
    PaymentService payments(*tickets);
    const Result<TenderSplit> paid =
        co_await payments.recordPayment(state->methods[state->chosen], state->due, ticketId, userId);
    if (!paid.ok()) {
        // The page may have closed while the payment ran; then the refusal is not shown, but false
        // is still returned.
        if (context)
            SnackBar::show(context, paid.error().text(l10n.language()), std::nullopt,
                           QStringLiteral("order-refusal"));
        co_return false;
    }
    // Read again after the payment, because the amount left decides whether the ticket is settled.
    // A ticket that no longer has a snapshot counts as settled.
    const std::optional<TicketSnapshot> after = co_await tickets->loadTicketSnapshot(ticketId);
    state->settled = !after || after->remainingDue().amountMinor() == 0;
    co_return true;
}

// Builds and opens the panel outside any coroutine: GCC destroys lambda captures made inside
// one twice.
QPointer<AppDialog> openQuickPayment(QWidget* context,
                                     std::shared_ptr<TicketService> tickets,
                                     std::shared_ptr<QuickPaymentState> state,
                                     const QString& ticketId,
                                     const std::optional<QString>& userId)
{
    // The action runs long after this function has returned, so it captures the guarded pointer
    // instead of the raw one.
    QPointer<QWidget> guard = context;
    const AppLocalizations l10n = AppLocalizations::of(context);

    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Ödeme Al"), QStringLiteral("Pay Now"));
    options.objectName = QStringLiteral("quickPayment");
    options.primaryLabel = l10n.pick(QStringLiteral("Ödemeyi Kaydet"), QStringLiteral("Record Payment"));
    options.body = [state, l10n](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Kalan"), QStringLiteral("Remaining")),
                                    TextStyle::titleSmall, body));
        QLabel* due =
            makeLabel(money.formatMoney(state->due), TextStyle::headlineSmall, body, QFont::ExtraBold);
        due->setObjectName(QStringLiteral("quick-pay-due"));
        column->addWidget(due);
        auto* chips = new QWidget(body);
        auto* flow = new FlowLayout(chips);
        // Filled completely before the first connect below. Each handler copies the list, so
        // connecting in the first loop would leave the first chip knowing only itself or less.
        QList<ChipButton*> buttons;
        for (int i = 0; i < state->methods.size(); ++i) {
            auto* chip = new ChipButton(state->methods[i].name, i == state->chosen, std::nullopt, chips);
            chip->setObjectName(QStringLiteral("method-") + state->methods[i].kind);
            buttons.append(chip);
            flow->addWidget(chip);
        }
        for (int i = 0; i < buttons.size(); ++i) {
            QObject::connect(buttons[i], &ChipButton::clicked, body, [state, buttons, i] {
                // Keeps one chip selected: picking the third of three sets chosen to 2 and clears
                // the first two. Pressing the selected chip again leaves it selected.
                state->chosen = i;
                for (int j = 0; j < buttons.size(); ++j)
                    buttons[j]->setSelected(j == i);
            });
        }
        column->addWidget(chips);
        column->addStretch(1);
        return body;
    };
    options.primaryAction = [guard, tickets, state, ticketId, userId, l10n] {
        return takePayment(guard, tickets, state, ticketId, userId, l10n);
    };
    return AppDialog::open(context, std::move(options));
}

} // namespace

QCoro::Task<bool> showQuickPayment(QWidget* context,
                                   ProviderContainer& container,
                                   QString ticketId,
                                   std::optional<QString> userId)
{
    QPointer<QWidget> guard = context;
    // The container is used only here, before the first co_await, so it need not outlive the
    // reads. The shared pointer keeps the service for the whole payment.
    std::shared_ptr<TicketService> tickets = container.shared(ticketServiceProvider);
    auto state = std::make_shared<QuickPaymentState>();
    AppDatabase& database = tickets->database();
    // Deleted and inactive methods are left out, and so are those of kind ACCOUNT. The order
    // decides which one is preselected.
    state->methods = co_await database.select(
        database.paymentMethods(),
        QStringLiteral(
            "WHERE deleted_at IS NULL AND is_active = 1 AND kind <> 'ACCOUNT' ORDER BY sort_order, name"));
    const std::optional<TicketSnapshot> snapshot = co_await tickets->loadTicketSnapshot(ticketId);
    // Without a page there is nowhere to open the panel, and without a snapshot there is no amount
    // to take.
    if (!guard || !snapshot)
        co_return false;
    state->due = snapshot->remainingDue();
    QPointer<AppDialog> opened = openQuickPayment(context, tickets, state, ticketId, userId);
    // What the signal reports is not used: takePayment() has already written the outcome into the
    // state.
    if (opened)
        co_await qCoro(opened.data(), &AppDialog::finished);
    co_return state->settled;
}
