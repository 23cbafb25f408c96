// The checkout's payment on account: the customer card, the customer's choice (the ticket's own
// customer first), and the step that asks for the permission and, past the credit limit, for a
// manager.
#include "backoffice/Permission.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "payments/CustomerAccount.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/PaymentLimits.h"
#include "payments/ui/CheckoutDialog.h"
#include "payments/ui/customers/CustomerPicker.h"
#include "pos/TicketService.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Creates the card with its name, balance and button text still empty. refreshAccountCard fills
// them from the session and uses the member pointers set here without a test, so this has to run
// first.
QWidget* CheckoutDialog::buildAccountCard()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    auto* card = new QFrame(box);
    card->setObjectName(QStringLiteral("payment-customer"));
    card->setProperty("card", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_customerIcon = new QLabel(card);
    m_customerIcon->setFixedSize(28, 28);
    row->addWidget(m_customerIcon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_customerName = makeLabel(QString(), TextStyle::titleSmall, card);
    m_customerName->setObjectName(QStringLiteral("payment-customer-name"));
    texts->addWidget(m_customerName);
    m_customerBalance = makeLabel(QString(), TextStyle::bodySmall, card);
    m_customerBalance->setObjectName(QStringLiteral("payment-customer-balance"));
    setMuted(m_customerBalance);
    texts->addWidget(m_customerBalance);
    row->addLayout(texts, 1);
    m_customerChange = new QPushButton(card);
    m_customerChange->setObjectName(QStringLiteral("payment-customer-change"));
    m_customerChange->setProperty("variant", "outlined");
    // The returned task is dropped and the coroutine carries on by itself. The choice reaches the
    // card through selectAccountCustomer, so nothing here needs the bool.
    connect(m_customerChange, &QPushButton::clicked, this, [this] { pickAccountCustomer(); });
    row->addWidget(m_customerChange);
    column->addWidget(card);
    m_note = new QLineEdit(box);
    m_note->setObjectName(QStringLiteral("payment-account-note"));
    m_note->setMaxLength(int(maxNoteLength));
    m_note->setPlaceholderText(l10n.pick(QStringLiteral("Ör. ay sonu ödenecek, fatura no…"),
                                         QStringLiteral("E.g. due end of month, invoice no…")));
    // Each edit is written to the session at once, so the state follows the field without a read
    // at payment time. A note of spaces alone becomes empty.
    connect(m_note, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_session->state().note = text.trimmed(); });
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")), TextStyle::labelMedium, box));
    column->addWidget(m_note);
    return box;
}

// Redraws the card from the session state alone, so it can be repeated after any change. Without a
// customer it shows a generic icon and an invitation to choose; the type COMPANY gets the business
// icon and every other type the person icon.
void CheckoutDialog::refreshAccountCard()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const CheckoutState& state = m_session->state();
    const AppTheme theme = AppTheme::of(this);
    QString icon = QStringLiteral("account_balance");
    if (state.accountCustomer)
        icon = state.accountCustomer->type == QStringLiteral("COMPANY") ? QStringLiteral("business")
                                                                        : QStringLiteral("person");
    m_customerIcon->setPixmap(namedIconPixmap(icon, theme.primary(), 28, devicePixelRatioF()));
    m_customerName->setText(state.accountCustomer
                                ? state.accountCustomer->name
                                : l10n.pick(QStringLiteral("Cari Seç"), QStringLiteral("Select Account")));
    m_customerChange->setText(state.accountCustomer
                                  ? l10n.pick(QStringLiteral("Değiştir"), QStringLiteral("Change"))
                                  : l10n.pick(QStringLiteral("Cari Seç"), QStringLiteral("Select Account")));
    m_customerBalance->setVisible(state.accountCustomer.has_value());
    // The balance label was hidden just above, so its old text may stay until a customer is chosen
    // again.
    if (!state.accountCustomer)
        return;
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    // A balance not yet known is shown as zero, and the credit limit is appended only when the
    // customer has one.
    QString line = l10n.pick(QStringLiteral("Bakiye"), QStringLiteral("Balance")) + QStringLiteral(": ") +
                   money.formatMoney(state.accountBalance.value_or(Money::zero));
    if (state.accountCustomer->creditLimit)
        line += QStringLiteral(" · ") +
                l10n.pick(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit")) +
                QStringLiteral(": ") + money.formatMoney(Money(*state.accountCustomer->creditLimit));
    m_customerBalance->setText(line);
}

void CheckoutDialog::loadTicketCustomer()
{
    QPointer<CheckoutDialog> self = this;
    std::shared_ptr<CustomerAccountRepository> customers = m_services.customers.accounts;
    std::shared_ptr<CheckoutSession> session = m_session;
    // The pointers are passed as parameters, not captured, because a coroutine copies its
    // parameters into its frame while captures stay in the lambda object. That object is a
    // temporary gone at the end of this statement, long before the reads may finish.
    detachTask([](QPointer<CheckoutDialog> dialog, std::shared_ptr<CheckoutSession> checkout,
                  std::shared_ptr<CustomerAccountRepository> repository) -> QCoro::Task<void> {
        QCoro::Task<std::optional<TicketSnapshot>> loading =
            checkout->tickets().loadTicketSnapshot(checkout->request().ticketId);
        const std::optional<TicketSnapshot> snapshot = co_await std::move(loading);
        if (!dialog || !snapshot || !snapshot->ticket.customerId)
            co_return;
        QCoro::Task<std::optional<Customer>> reading = repository->getCustomer(*snapshot->ticket.customerId);
        const std::optional<Customer> customer = co_await std::move(reading);
        // The user may have picked a customer by hand while the two reads ran; a choice already
        // stored by now is kept over the ticket's own customer.
        if (!dialog || !customer || checkout->state().accountCustomer)
            co_return;
        QCoro::Task<void> selecting = dialog->selectAccountCustomer(*customer);
        co_await std::move(selecting);
    }(self, session, customers));
}

// Stores customer and balance together, and only once the balance has arrived, so the card never
// pairs a new name with the previous customer's balance. The customer is taken by value to last
// through the wait.
QCoro::Task<void> CheckoutDialog::selectAccountCustomer(Customer customer)
{
    QPointer<CheckoutDialog> self = this;
    std::shared_ptr<CustomerAccountRepository> customers = m_services.customers.accounts;
    QCoro::Task<Money> reading = customers->queryCustomerBalance(customer.id);
    const Money balance = co_await std::move(reading);
    // m_session belongs to the dialog, so this test must come before the state is touched.
    if (!self)
        co_return;
    m_session->state().accountCustomer = customer;
    m_session->state().accountBalance = balance;
    refresh();
}

// Answers true only when a customer was chosen and the dialog is still there. Cancelling the
// picker leaves an earlier choice in place.
QCoro::Task<bool> CheckoutDialog::pickAccountCustomer()
{
    QPointer<CheckoutDialog> self = this;
    QCoro::Task<std::optional<Customer>> picking = pickCustomer(this, m_services.customers);
    const std::optional<Customer> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return false;
    QCoro::Task<void> selecting = selectAccountCustomer(*chosen);
    co_await std::move(selecting);
    // selectAccountCustomer returns nothing, even when the dialog closed during its read and it
    // stored no customer; testing the pointer again tells the two cases apart.
    co_return bool(self);
}

// Decides whether the amount may go on account, and books nothing itself. The order is permission,
// customer, fresh balance, credit limit, with a second approval only past the limit. Each wait is
// followed by a test that the dialog still exists, and a refusal or cancellation at any step gives
// false.
QCoro::Task<bool> CheckoutDialog::authorizeAccountPayment(Money amount)
{
    QPointer<CheckoutDialog> self = this;
    ApprovalService& approvals = m_services.customers.approvals;
    QCoro::Task<std::optional<User>> permitting =
        requireApproval(this, approvals, Permission::paymentToAccount, QStringLiteral("payment.to_account"),
                        QStringLiteral("ticket"), m_session->request().ticketId);
    const std::optional<User> permitted = co_await std::move(permitting);
    if (!self || !permitted)
        co_return false;
    if (!m_session->state().accountCustomer) {
        QCoro::Task<bool> picking = pickAccountCustomer();
        const bool picked = co_await std::move(picking);
        if (!self || !picked)
            co_return false;
    }
    // A copy, so the balance, the limit and the manager's approval all concern the same customer
    // even if the session's choice changes during a wait.
    const Customer customer = *m_session->state().accountCustomer;
    std::shared_ptr<CustomerAccountRepository> customers = m_services.customers.accounts;
    // The balance shown was read when the customer was chosen; the limit is checked on a fresh one.
    QCoro::Task<Money> reading = customers->queryCustomerBalance(customer.id);
    const Money balance = co_await std::move(reading);
    if (!self)
        co_return false;
    std::optional<Money> limit;
    if (customer.creditLimit)
        limit = Money(*customer.creditLimit);
    // The message below dereferences limit, so this relies on exceedsCreditLimit answering false
    // when there is none.
    if (!exceedsCreditLimit(amount, balance, limit))
        co_return true;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    // Shown before the second approval is requested, so the user knows why a manager is needed.
    SnackBar::show(this,
                   l10n.pick(QStringLiteral("Kredi limiti (") + money.formatMoney(*limit) +
                                 QStringLiteral(") aşılıyor; mevcut bakiye ") + money.formatMoney(balance) +
                                 QStringLiteral(". Yönetici onayı gerekir."),
                             QStringLiteral("Credit limit (") + money.formatMoney(*limit) +
                                 QStringLiteral(") would be exceeded; current balance ") +
                                 money.formatMoney(balance) + QStringLiteral(". Manager approval required.")),
                   std::nullopt, QStringLiteral("payment-over-limit"));
    // This approval is asked for against the customer, not the ticket as the first one was, and
    // under a different permission. Who approved is not passed on; only whether someone did
    // counts.
    QCoro::Task<std::optional<User>> approving =
        requireApproval(this, approvals, Permission::customerManage, QStringLiteral("customer.over_limit"),
                        QStringLiteral("customer"), customer.id);
    const std::optional<User> approver = co_await std::move(approving);
    co_return self&& approver.has_value();
}
