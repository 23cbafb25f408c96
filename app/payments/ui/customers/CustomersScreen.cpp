/*
 * Shows the credit customers as a list page under three summary figures and starts the actions on
 * them. One watch on the accounts repository feeds everything: each new list goes through
 * showList, which recomputes the figures and hands the customers to the list items, and these call
 * buildRow for the widgets. The tiles, the page and the items must exist before the first
 * showList, which fixes the order in the constructor. Clicks start detached tasks, guarded by a
 * weak pointer to the screen.
 */
#include "payments/ui/customers/CustomersScreen.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/CustomerLists.h"
#include "payments/ui/customers/BalanceBadge.h"
#include "payments/ui/customers/CollectDialog.h"
#include "payments/ui/customers/CustomerForm.h"
#include "payments/ui/customers/CustomerLook.h"
#include "payments/ui/customers/SummaryTile.h"
#include "printing/ui/PrintActions.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/IconButton.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

IconButton* rowIconButton(const QString& key, const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new IconButton(parent);
    button->setObjectName(key);
    button->setIconSize(QSize(20, 20));
    // The pixmap is drawn for the parent's pixel ratio, so that 20 logical pixels stay sharp on a
    // dense display.
    button->setIcon(
        QIcon(namedIconPixmap(icon, AppTheme::of(parent).onSurface(), 20, parent->devicePixelRatioF())));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CustomersScreen::CustomersScreen(CustomerServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Cari"), QStringLiteral("Accounts"));
    options.subtitle = l10n.pick(QStringLiteral("Veresiye müşterileri, bakiyeler ve tahsilatlar"),
                                 QStringLiteral("Credit customers, balances and collections"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Cari"), QStringLiteral("New Account"));
    // A weak pointer, so that an action run after the screen is gone does nothing.
    QPointer<CustomersScreen> self = this;
    // The inner coroutine takes the screen as a parameter, not a capture: parameters are copied
    // into the coroutine's frame, while captures stay in the temporary lambda, which is gone after
    // the first suspension. The new customer's id is not used here.
    options.addAction = [self] {
        if (self)
            detachTask([](QPointer<CustomersScreen> screen) -> QCoro::Task<void> {
                if (!screen)
                    co_return;
                QCoro::Task<std::optional<QString>> creating =
                    createCustomerFlow(screen, screen->m_services, std::nullopt);
                co_await std::move(creating);
            }(self));
    };
    // This call also creates the three tiles that showList writes to, and it must come before the
    // options are moved into the page.
    options.extraSections = {buildSummary()};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    column->addWidget(m_page);
    // The first function gives the text a customer is searched by, the second builds its row.
    m_items = std::make_unique<ListPageItems<CustomerWithBalance>>(
        m_page, [](const CustomerWithBalance& each) { return customerSearchText(each); },
        [this](const CustomerWithBalance& each, QWidget* rowParent) { return buildRow(each, rowParent); });
    // Started only now because its callback uses both the tiles and m_items.
    m_services.accounts->watchCustomersWithBalances(
        this, [this](const QList<CustomerWithBalance>& customers) { showList(customers); });
    // Gives the tiles their text and the page an empty list, which stand until the watch next
    // reports.
    showList({});
}

// Defined here because the header only forward-declares ListPageItems, and the unique_ptr needs
// the complete type to delete it.
CustomersScreen::~CustomersScreen() = default;

// The tiles are children of the card and are destroyed with it; the members only point at them.
QWidget* CustomersScreen::buildSummary()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* card = new QFrame(this);
    card->setProperty("card", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(32);
    m_receivable =
        new SummaryTile(l10n.pick(QStringLiteral("Toplam Alacak"), QStringLiteral("Total Receivable")),
                        QStringLiteral("summary-receivable"), card);
    m_inDebt = new SummaryTile(l10n.pick(QStringLiteral("Borçlu Cari"), QStringLiteral("Accounts in Debt")),
                               QStringLiteral("summary-in-debt"), card);
    m_overLimit = new SummaryTile(l10n.pick(QStringLiteral("Limit Aşan"), QStringLiteral("Over Limit")),
                                  QStringLiteral("summary-over-limit"), card);
    row->addWidget(m_receivable);
    row->addWidget(m_inDebt);
    row->addWidget(m_overLimit);
    row->addStretch(1);
    return card;
}

void CustomersScreen::showList(const QList<CustomerWithBalance>& customers)
{
    // The figures come from the whole list received, so a search on the page does not change them.
    const CustomerSummary summary = summarizeCustomers(customers);
    const QColor error = AppTheme::of(this).error();
    const MoneyFormatter money = MoneyFormatter::forLocale(AppLocalizations::of(this).locale());
    // Only an amount above zero is drawn in the error colour; at zero or below, no colour is
    // passed and the tile uses its normal one.
    m_receivable->setValue(money.formatMoney(summary.receivable),
                           summary.receivable > Money::zero ? std::optional<QColor>(error) : std::nullopt);
    // Accounts in debt out of all accounts: 3 of 12 reads "3 / 12".
    m_inDebt->setValue(QString::number(summary.inDebt) + QStringLiteral(" / ") +
                       QString::number(summary.total));
    m_overLimit->setValue(QString::number(summary.overLimit),
                          summary.overLimit > 0 ? std::optional<QColor>(error) : std::nullopt);
    m_items->setItems(customers);
}

// Builds one row with its trailing widgets in display order: balance, collect, statement, edit.
// Object names end in the customer's name, while collecting, printing and navigation go by its id.
QWidget* CustomersScreen::buildRow(const CustomerWithBalance& each, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    // The click handlers hold copies of this customer, since they run long after the reference
    // passed in may have ended. Editing therefore starts from the values the row was built with.
    const Customer customer = each.customer;
    const QString name = customer.name;
    QList<QWidget*> trailing;
    trailing.append(new BalanceBadge(each.balance, isOverLimit(each), std::nullopt, parent));
    auto* collect =
        new QPushButton(l10n.pick(QStringLiteral("Tahsilat Al"), QStringLiteral("Collect Payment")), parent);
    collect->setObjectName(QStringLiteral("customer-quick-collect-") + name);
    collect->setProperty("variant", "text");
    collect->setIcon(QIcon(namedIconPixmap(QStringLiteral("payments"), AppTheme::of(parent).primary(), 18,
                                           parent->devicePixelRatioF())));
    // Shared by all four handlers below, each of which checks it before touching the screen.
    QPointer<CustomersScreen> self = this;
    connect(collect, &QPushButton::clicked, this, [self, customer] {
        if (self)
            detachTask(quickCollect(self, self->m_services, customer.id));
    });
    trailing.append(collect);
    IconButton* statement =
        rowIconButton(QStringLiteral("customer-statement-") + name, QStringLiteral("print"),
                      l10n.pick(QStringLiteral("Cari Ekstre"), QStringLiteral("Account Statement")), parent);
    // The print services are requested here, at the click, and not while the rows are being built.
    connect(statement, &IconButton::clicked, this, [self, customer] {
        if (self)
            detachTask(printAccountStatement(self, self->m_services.printing(), customer.id));
    });
    trailing.append(statement);
    IconButton* edit = rowIconButton(QStringLiteral("customer-edit-") + name, QStringLiteral("edit"),
                                     l10n.pick(QStringLiteral("Düzenle"), QStringLiteral("Edit")), parent);
    connect(edit, &IconButton::clicked, this, [self, customer] {
        if (self)
            detachTask(editCustomerFlow(self, self->m_services, customer));
    });
    trailing.append(edit);
    auto* row = new SettingsListRow(QStringLiteral("customer-") + name, nullptr, name,
                                    customerSubtitle(customer, l10n), trailing, parent);
    const QColor primary = AppTheme::of(parent).primary();
    row->setTile(customerTypeIcon(customer, primary, parent->devicePixelRatioF()), primary);
    // Active customers get no badge; only the exception is marked.
    if (!customer.isActive)
        row->setActiveBadge(false);
    // A click elsewhere on the row opens the customer's page by id, so id "c42" leads to
    // "/customers/c42". Without a router around the screen the click does nothing.
    connect(row, &SettingsListRow::clicked, this, [self, customer] {
        if (self)
            if (AppRouter* router = AppRouter::of(self))
                router->push(QStringLiteral("/customers/") + customer.id);
    });
    return row;
}
