/*
 * Lets staff choose one credit customer, in a searchable widget or through an awaitable dialog
 * around it. The widget keeps the last watched list unfiltered and redraws its rows from it
 * whenever the list or the search text changes. A row click and a completed quick add emit the
 * same signal. pickCustomer waits for the dialog to finish, then reads the choice from a shared
 * result that the signal's handler fills before it dismisses the dialog.
 */
#include "payments/ui/customers/CustomerPicker.h"

#include "core/enums/DeviceMode.h"
#include "core/money/MoneyFormatter.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/CustomerLists.h"
#include "payments/ui/customers/BalanceBadge.h"
#include "payments/ui/customers/CustomerForm.h"
#include "payments/ui/customers/CustomerLook.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CustomerPicker::CustomerPicker(CustomerServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customer-search"));
    m_search->setPlaceholderText(
        l10n.pick(QStringLiteral("Ad veya telefon ile ara"), QStringLiteral("Search by name or phone")));
    m_search->setMaxLength(200);
    // Filtering works on the list already in memory, so typing starts no new watch.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    top->addWidget(m_search, 1);
    // On a waiter's device the button is not made at all, which leaves quickAdd without a way in.
    if (m_services.device.deviceMode() != DeviceMode::waiter) {
        auto* add =
            new QPushButton(l10n.pick(QStringLiteral("Yeni Cari"), QStringLiteral("New Account")), this);
        add->setObjectName(QStringLiteral("customer-quick-add"));
        add->setProperty("variant", "outlined");
        add->setIcon(appIcon(AppIcon::add, AppTheme::of(parent).primary()));
        connect(add, &QPushButton::clicked, this, [this] { quickAdd(); });
        top->addWidget(add);
    }
    column->addLayout(top);
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    column->addStretch(1);
    // The callback redraws through m_search and m_rows, so both must exist before the watch
    // starts.
    m_services.accounts->watchCustomersWithBalances(this,
                                                    [this](const QList<CustomerWithBalance>& customers) {
                                                        m_customers = customers;
                                                        rebuild();
                                                    });
    rebuild();
}

void CustomerPicker::rebuild()
{
    clearLayout(m_rows);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QList<CustomerWithBalance> rows = pickerCustomers(m_customers, m_search->text());
    if (rows.isEmpty()) {
        m_rows->addWidget(
            new EmptyState(AppIcon::search,
                           l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")),
                           std::nullopt, nullptr, this));
        return;
    }
    const QColor primary = AppTheme::of(this).primary();
    for (const CustomerWithBalance& each : rows) {
        auto* badge = new BalanceBadge(each.balance, isOverLimit(each), std::nullopt, this);
        auto* row =
            new SettingsListRow(QStringLiteral("pick-customer-") + each.customer.name, nullptr,
                                each.customer.name, customerSubtitle(each.customer, l10n), {badge}, this);
        row->setTile(customerTypeIcon(each.customer, primary, devicePixelRatioF()), primary);
        // The click handler needs its own copy, because the filtered list is gone once this method
        // returns.
        const Customer customer = each.customer;
        connect(row, &SettingsListRow::clicked, this, [this, customer] { emit chosen(customer); });
        m_rows->addWidget(row);
        m_rows->addWidget(makeDivider(this));
    }
}

QCoro::Task<void> CustomerPicker::quickAdd()
{
    // The picker can be destroyed while the form is open, so this guard is checked after each wait
    // before the picker is used again.
    QPointer<CustomerPicker> self = this;
    // The search text is offered as the new customer's name; text of blanks alone trims to empty
    // and is passed on as no name.
    const QString name = m_search->text().trimmed();
    // The same approval as the customers list asks before its form.
    QCoro::Task<std::optional<QString>> creating =
        createCustomerFlow(this, m_services, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    const std::optional<QString> created = co_await std::move(creating);
    if (!self || !created)
        co_return;
    // This local share keeps the repository alive through the second wait, even if the picker goes
    // away meanwhile.
    std::shared_ptr<CustomerAccountRepository> customers = m_services.accounts;
    QCoro::Task<std::optional<Customer>> reading = customers->getCustomer(*created);
    const std::optional<Customer> customer = co_await std::move(reading);
    // The read may bring back no customer, and then nothing is chosen.
    if (self && customer)
        emit chosen(*customer);
}

namespace {

// Built outside any coroutine: GCC destroys lambda captures made inside one twice.
QPointer<AppDialog> openPicker(QWidget* context,
                               const CustomerServices& services,
                               const std::shared_ptr<std::optional<Customer>>& result)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Cari Seç"), QStringLiteral("Select Account"));
    options.objectName = QStringLiteral("customerPicker");
    options.hideFooter = true;
    // The body's handler needs the dialog, but the body is handed over before open returns it.
    // Both sides therefore share this holder, which is filled afterwards.
    auto dialog = std::make_shared<QPointer<AppDialog>>();
    options.body = [services, result, dialog](QWidget* parent) {
        auto* picker = new CustomerPicker(services, parent);
        // The result is stored before the dismissal, because the end of the dialog wakes
        // pickCustomer, which then reads it.
        QObject::connect(picker, &CustomerPicker::chosen, picker, [result, dialog](const Customer& customer) {
            *result = customer;
            if (*dialog)
                (*dialog)->dismiss();
        });
        return picker;
    };
    *dialog = AppDialog::open(context, std::move(options));
    return *dialog;
}

} // namespace

QCoro::Task<std::optional<Customer>> pickCustomer(QWidget* context, CustomerServices services)
{
    // Shared because the dialog's click handler writes it and this coroutine reads it later.
    auto result = std::make_shared<std::optional<Customer>>();
    QPointer<AppDialog> dialog = openPicker(context, services, result);
    // Without a dialog there is no signal to wait for, and the result is returned still empty.
    if (dialog)
        co_await qCoro(dialog.data(), &AppDialog::finished);
    co_return std::optional<Customer>(*result);
}
