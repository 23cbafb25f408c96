/*
 * Shows one customer's account page and runs the actions on it. The constructor registers three
 * handlers, for two lists of payment methods and for the account itself, and then builds the
 * frame; each handler stores what it received and refreshes the parts that depend on it. Those
 * handlers use the page and the collect button unchecked, so they rely on running after the
 * constructor has built both. The actions are coroutines that can outlive the screen, so they look
 * at a guarded pointer after a wait before touching members again.
 */
#include "payments/ui/customers/CustomerAccountScreen.h"

#include "backoffice/Permission.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/CheckoutMethods.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/CustomerLists.h"
#include "payments/ui/customers/AccountActivityList.h"
#include "payments/ui/customers/BalanceBadge.h"
#include "payments/ui/customers/CollectDialog.h"
#include "payments/ui/customers/CustomerForm.h"
#include "payments/ui/customers/SummaryTile.h"
#include "payments/ui/customers/TicketDetailsView.h"
#include "printing/ui/PrintActions.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CustomerAccountScreen::CustomerAccountScreen(CustomerServices services, QString customerId, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_customerId(std::move(customerId))
    , m_column(new QVBoxLayout(this))
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Created before the page is built, because buildActivity hands this model to the list and
    // showMethodNames writes into it.
    m_activity = new AccountActivityModel(l10n.locale(), l10n.isTurkish(), this);
    setObjectName(QStringLiteral("customer-") + m_customerId);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The short lists of methods first: the page then shows in one pass when the ledger is in.
    AppDatabase& database = m_services.database;
    // The included methods serve only to put names on the activity lines; they have no part in
    // whether collecting is possible.
    watchPaymentMethods(database, AccountMethods::included, this,
                        [this](const QList<PaymentMethod>& methods) {
                            m_methods = methods;
                            m_methodsLoaded = true;
                            showMethodNames();
                        });
    // The excluded methods are the ones offered when collecting. Their arrival can therefore
    // switch the collect button on, or off again if the list comes back empty.
    watchPaymentMethods(database, AccountMethods::excluded, this,
                        [this](const QList<PaymentMethod>& methods) {
                            m_collectionMethods = methods;
                            m_collectionMethodsLoaded = true;
                            enableCollecting();
                        });
    CustomerAccountRepository& customers = *m_services.accounts;
    // m_loaded means that an answer has arrived, not that the customer exists: a null account sets
    // it too, and showAccount then shows the "No records found" state.
    customers.watchCustomerAccountPage(m_customerId, this,
                                       [this](const std::shared_ptr<const CustomerAccountPage>& account) {
                                           m_account = account;
                                           m_loaded = true;
                                           showAccount();
                                       });
    // Built while the account is read: only its texts wait for it, on lines that keep their height.
    PageLayout::Options options;
    options.title = QStringLiteral("…");
    options.subtitle = QStringLiteral(" ");
    // buildActions also sets m_delete and m_collect, which showAccount and enableCollecting later
    // use without a null check. Leaving one of these buttons out of the page needs a matching
    // change there.
    options.headerActions = buildActions();
    options.sections = {buildSummary(), buildActivity()};
    m_page = new PageLayout(std::move(options), this);
    m_column->addWidget(m_page);
}

// Builds the id-to-name map afresh from the whole list, so a method that has left the list loses
// its name here as well. If an id occurred twice, the later entry would win.
void CustomerAccountScreen::showMethodNames()
{
    QHash<QString, QString> names;
    for (const PaymentMethod& each : m_methods)
        names.insert(each.id, each.name);
    m_activity->setMethodNames(std::move(names));
}

// Called when the button is built, when the collection methods arrive and at each account read,
// because these can come in either order. An account with an empty method list leaves the button
// disabled, since there would be nothing to collect with.
void CustomerAccountScreen::enableCollecting()
{
    m_collect->setEnabled(m_account && m_collectionMethodsLoaded && !m_collectionMethods.isEmpty());
}

// Brings the whole page in line with m_account and may run many times. A null account hides the
// page rather than deleting it, so a later read that finds the customer shows the same widgets
// again. The model and the collect button are updated before the null check, so that they also
// drop the previous account.
void CustomerAccountScreen::showAccount()
{
    m_activity->setPage(m_account);
    enableCollecting();
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (!m_account) {
        m_page->hide();
        // Created at the first missing account and then reused, so repeated reads without a
        // customer do not stack up several empty states.
        if (!m_missing) {
            m_missing = new EmptyState(
                AppIcon::search,
                l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")),
                std::nullopt, nullptr, this);
            m_column->addWidget(m_missing);
        }
        m_missing->show();
        return;
    }
    if (m_missing)
        m_missing->hide();
    m_page->show();
    const Customer& customer = m_account->customer;
    // Only "COMPANY" is told apart; a customer with another type value reads as an individual.
    QStringList subtitle{customer.type == QStringLiteral("COMPANY")
                             ? l10n.pick(QStringLiteral("Firma"), QStringLiteral("Company"))
                             : l10n.pick(QStringLiteral("Şahıs"), QStringLiteral("Individual"))};
    if (customer.phone && !customer.phone->isEmpty())
        subtitle.append(*customer.phone);
    // The tax office appears only together with a tax number. Office "Merkez" and number "123"
    // give "Merkez 123"; without an office the joined text is " 123", and trimming removes the
    // leading space.
    if (customer.taxNo && !customer.taxNo->isEmpty())
        subtitle.append((customer.taxOffice.value_or(QString()) + u' ' + *customer.taxNo).trimmed());
    m_page->header()->setTitle(customer.name);
    m_page->header()->setSubtitle(subtitle.join(QStringLiteral(" · ")));
    QPointer<CustomerAccountScreen> self = this;
    // Set again at each read so that the button carries the current name after an edit. The action
    // finds the customer through the screen when it runs, so it does not hold on to the record of
    // this read.
    m_delete->setItem(customer.name, [self] { return deleteCustomerFlow(self); });
    showSummary(*m_account);
    // The list and the empty note share one panel, and exactly one of them is left visible here.
    const bool empty = m_account->movements.empty();
    m_list->setVisible(!empty);
    m_noActivity->setVisible(empty);
}

QList<QWidget*> CustomerAccountScreen::buildActions()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    QPointer<CustomerAccountScreen> self = this;
    QList<QWidget*> actions;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("customer-back"));
    back->setToolTip(l10n.pick(QStringLiteral("Geri"), QStringLiteral("Back")));
    back->setIcon(appIcon(AppIcon::chevronLeft, AppTheme::of(this).onSurface()));
    // Goes to the fixed customer list route, not to the previously visited page, so it leads to
    // the same place however the screen was opened.
    connect(back, &QToolButton::clicked, this, [self] {
        if (self)
            if (AppRouter* router = AppRouter::of(self))
                router->go(QStringLiteral("/customers"));
    });
    actions.append(back);
    auto* edit = new QPushButton(l10n.pick(QStringLiteral("Düzenle"), QStringLiteral("Edit")), this);
    edit->setObjectName(QStringLiteral("customer-edit"));
    edit->setProperty("variant", "outlined");
    // The button can be pressed before the first read, hence the check of m_account. The flow
    // takes the customer by value, so a later read that replaces m_account does not change the
    // record being edited.
    connect(edit, &QPushButton::clicked, this, [self] {
        if (self && self->m_account)
            detachTask(editCustomerFlow(self, self->m_services, self->m_account->customer));
    });
    actions.append(edit);
    // Named once the customer is read; until then it deletes nothing.
    m_delete = new DeleteButton(
        QStringLiteral("…"), [self] { return deleteCustomerFlow(self); }, this);
    m_delete->setObjectName(QStringLiteral("customer-delete"));
    actions.append(m_delete);
    auto* statement =
        new QPushButton(l10n.pick(QStringLiteral("Cari Ekstre"), QStringLiteral("Account Statement")), this);
    statement->setObjectName(QStringLiteral("customer-statement"));
    statement->setProperty("variant", "outlined");
    // Does nothing until an account is there. It passes on only the customer id, not the figures
    // on the page.
    connect(statement, &QPushButton::clicked, this, [self] {
        if (self && self->m_account)
            detachTask(printAccountStatement(self, self->m_services.printing(), self->m_customerId));
    });
    actions.append(statement);
    m_collect =
        new QPushButton(l10n.pick(QStringLiteral("Tahsilat Al"), QStringLiteral("Collect Payment")), this);
    m_collect->setObjectName(QStringLiteral("customer-collect"));
    m_collect->setProperty("variant", "filled");
    m_collect->setIcon(QIcon(namedIconPixmap(QStringLiteral("payments"), AppTheme::of(this).onPrimary(), 18,
                                             devicePixelRatioF())));
    // No account has been stored yet at this point, so the button starts disabled.
    enableCollecting();
    connect(m_collect, &QPushButton::clicked, this, [self] {
        if (self)
            detachTask(self->collect());
    });
    actions.append(m_collect);
    return actions;
}

// Lays out the figures with blank values; showSummary fills them at each read. The tiles wrap as
// the width requires, in the order in which the helper below is called.
QWidget* CustomerAccountScreen::buildSummary()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* card = new QFrame(this);
    card->setProperty("card", true);
    auto* flow = new FlowLayout(card, 32, 16);
    flow->setContentsMargins(20, 16, 20, 16);
    auto tile = [&](const QString& turkish, const QString& english, const QString& key) {
        auto* each = new SummaryTile(l10n.pick(turkish, english), key, card);
        each->setValue(QStringLiteral(" "));
        flow->addWidget(each);
        return each;
    };
    // This tile ends up holding a badge instead of plain text; showSummary creates the badge and
    // gives it its own object name.
    m_balance = tile(QStringLiteral("Bakiye"), QStringLiteral("Balance"), QString());
    m_limit =
        tile(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit"), QStringLiteral("account-limit"));
    m_available = tile(QStringLiteral("Kullanılabilir"), QStringLiteral("Available"),
                       QStringLiteral("account-available"));
    m_charged = tile(QStringLiteral("Toplam Borç"), QStringLiteral("Total Charged"),
                     QStringLiteral("account-charged"));
    m_collected = tile(QStringLiteral("Toplam Tahsilat"), QStringLiteral("Total Collected"),
                       QStringLiteral("account-collected"));
    m_openCount = tile(QStringLiteral("Açık Borçlar"), QStringLiteral("Open Charges"),
                       QStringLiteral("account-open-count"));
    // Hidden until showSummary knows of a credit limit, because without one there is no available
    // amount to state.
    m_available->hide();
    return card;
}

void CustomerAccountScreen::showSummary(const CustomerAccountPage& account)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const std::optional<Money> limit = account.creditLimit();
    // The badge is built anew for each read, so the old one goes first. m_balanceBadge is a
    // guarded pointer: it is null on the first call, or if the badge was already destroyed, and
    // deleting null does nothing.
    delete m_balanceBadge;
    // The second argument is true only when a limit exists and the balance is strictly above it.
    // With a limit of 1000, a balance of 1200 gives true and a balance of exactly 1000 gives
    // false; without a limit it is false, and the limit is not dereferenced.
    auto* badge = new BalanceBadge(account.balance(), limit && *limit < account.balance(),
                                   TextStyle::headlineSmall, m_balance);
    badge->setObjectName(QStringLiteral("customer-balance"));
    m_balance->setValueView(badge);
    m_balanceBadge = badge;
    // No limit and a limit of zero are different states: the first reads "No limit", the second is
    // shown as an amount.
    m_limit->setValue(limit ? money.formatMoney(*limit)
                            : l10n.pick(QStringLiteral("Limitsiz"), QStringLiteral("No limit")));
    // Visibility follows each read, so adding or removing the limit in the form makes this tile
    // appear or disappear.
    m_available->setVisible(limit.has_value());
    if (limit)
        m_available->setValue(money.formatMoney(account.availableCredit().value_or(Money::zero)));
    m_charged->setValue(money.formatMoney(account.totalDebits));
    m_collected->setValue(money.formatMoney(account.totalCredits));
    m_openCount->setValue(QString::number(account.openChargeCount));
}

QWidget* CustomerAccountScreen::buildActivity()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* panel = new QFrame(this);
    panel->setProperty("card", true);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Hesap Hareketleri"), QStringLiteral("Account Activity")),
                  TextStyle::titleMedium, panel, QFont::Bold));
    m_noActivity = new EmptyState(
        AppIcon::inbox, l10n.pick(QStringLiteral("Henüz hareket yok"), QStringLiteral("No activity yet")),
        std::nullopt, nullptr, panel);
    // Stays hidden until a read has shown that the ledger is empty; otherwise the page would claim
    // "No activity yet" while it is still loading.
    m_noActivity->hide();
    column->addWidget(m_noActivity);
    auto* list = new AccountActivityList(m_activity, panel);
    QPointer<CustomerAccountScreen> self = this;
    connect(list, &AccountActivityList::ticketChosen, this, [self](const QString& ticketId) {
        if (self)
            showTicketDetails(self, self->m_services, ticketId);
    });
    column->addSpacing(8);
    column->addWidget(list, 1);
    // Kept as a plain widget because showAccount only switches its visibility; the rows change
    // through the model.
    m_list = list;
    return panel;
}

// Static and given a guarded pointer, because the delete button's callback may start it when the
// screen is already gone. It also stops while no account has been read, which is what keeps the
// button harmless under its placeholder name.
QCoro::Task<void> CustomerAccountScreen::deleteCustomerFlow(QPointer<CustomerAccountScreen> self)
{
    if (!self || !self->m_account)
        co_return;
    // A copy, because m_account can be replaced by a new read while the approval or the deletion
    // is waiting.
    const Customer customer = self->m_account->customer;
    QCoro::Task<void> deleting = self->deleteCustomer(customer);
    co_await std::move(deleting);
}

// Runs in a fixed order: approval for this customer, deletion, message, then back to the list. A
// declined approval ends it without a message.
QCoro::Task<void> CustomerAccountScreen::deleteCustomer(Customer customer)
{
    QPointer<CustomerAccountScreen> self = this;
    QCoro::Task<std::optional<User>> approving =
        requireApproval(this, m_services.approvals, Permission::customerManage,
                        QStringLiteral("customer.delete"), QStringLiteral("customer"), customer.id);
    const std::optional<User> approver = co_await std::move(approving);
    if (!self || !approver)
        co_return;
    // This local shared pointer keeps the repository alive until the deletion has finished, even
    // if the screen and its m_services are destroyed meanwhile.
    std::shared_ptr<CustomerAccountRepository> customers = m_services.accounts;
    QCoro::Task<bool> deleting = customers->deleteCustomer(customer.id);
    const bool deleted = co_await std::move(deleting);
    // The deletion is over by now whether or not the screen still exists; only the message and the
    // navigation are dropped.
    if (!self)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    // The repository answers false instead of deleting, and the message explains this by the
    // balance. The screen stays open, so the customer can be deactivated through the edit form.
    if (!deleted) {
        SnackBar::show(
            this,
            l10n.pick(QStringLiteral("Bakiyesi olan cari silinemez; pasife alabilirsiniz."),
                      QStringLiteral("An account with a balance cannot be deleted; deactivate it instead.")),
            std::nullopt, QStringLiteral("customer-delete-refused"));
        co_return;
    }
    SnackBar::show(this, l10n.pick(QStringLiteral("Silindi"), QStringLiteral("Deleted")), std::nullopt,
                   QStringLiteral("customer-deleted"));
    // The customer shown here no longer exists, so the page is left. The message comes first,
    // while this screen is still the page in view.
    if (AppRouter* router = AppRouter::of(this))
        router->go(QStringLiteral("/customers"));
}

// Loads the account, then hands over to the collection dialog, which asks for its own permission.
// If the customer cannot be loaded, it ends silently.
QCoro::Task<void> CustomerAccountScreen::collect()
{
    if (!m_account)
        co_return;
    // The dialog settles charges, so it starts from the whole ledger as it stands now.
    QPointer<CustomerAccountScreen> self = this;
    std::shared_ptr<CustomerAccountRepository> customers = m_services.accounts;
    QCoro::Task<std::optional<CustomerAccount>> loading = customers->loadCustomerAccount(m_customerId);
    const std::optional<CustomerAccount> account = co_await std::move(loading);
    if (!self || !account)
        co_return;
    // The methods are passed by value, so a change of the list while the dialog is open does not
    // reach it. The result is not needed here: the page's figures change only through the account
    // handler set up in the constructor.
    QCoro::Task<bool> collecting = collectPayment(this, m_services, *account, m_collectionMethods);
    co_await std::move(collecting);
}
