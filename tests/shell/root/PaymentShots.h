/*
 * Builds closures that a caller runs in order against one signed-in scope and its router. They
 * form a chain: the split bill and the customer list first close what the checkout or split bill
 * left open, the list records which customer owes, the account page opens that customer, and the
 * collection and the form start from buttons on that page. Data is made through the services and
 * awaited, while the dialogs run as detached tasks and stay open for the picture. Widgets are
 * found by object name below the router's parent.
 */
#pragma once

// The arrangements of the screenshots of the checkout, the split bill and the customer accounts:
// each opens its screen or dialog over the shell on a seeded branch.
#include "core/enums/TicketType.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/Quantity.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/ProductsTable.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/PaymentService.h"
#include "payments/ui/CheckoutDialog.h"
#include "payments/ui/SplitBillDialog.h"
#include "payments/ui/customers/CollectDialog.h"
#include "payments/ui/customers/CustomerForm.h"
#include "payments/ui/customers/CustomerPicker.h"
#include "pos/TicketService.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppShell.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

namespace paymentShots {

using Arrange = std::function<void(SeededScope&, AppRouter&)>;

// Needs a signed-in session: the optional is dereferenced unchecked.
inline QString userOf(SeededScope& scope) { return scope.session().session()->user.id; }

// An open takeaway ticket of two lines, one partly paid in cash.
inline QString partlyPaidTicket(SeededScope& scope)
{
    // Makes a new ticket at each call, so the checkout and the split bill never work on the same
    // one.
    TicketService& tickets = scope.container().read(ticketServiceProvider);
    const QString user = userOf(scope);
    const QString id = *awaitTask(tickets.openTicket(TicketType::takeaway, user));
    // The first live product will do for both lines, as each passes its own name, quantity and
    // price.
    const Product product = *awaitTask(scope.database().selectOne(
        scope.database().products(), QStringLiteral("WHERE deleted_at IS NULL LIMIT 1")));
    (void)awaitTask(tickets.addExternalItem(id, product.id, QStringLiteral("Adana Kebap"), Quantity(2000),
                                            Money(32000), user));
    (void)awaitTask(
        tickets.addExternalItem(id, product.id, QStringLiteral("Ayran"), Quantity(1000), Money(4000), user));
    // Picked by kind and not by name; the seeded branch must hold a cash method, since the result
    // is dereferenced.
    const PaymentMethod cash = *awaitTask(scope.database().selectOne(
        scope.database().paymentMethods(), QStringLiteral("WHERE kind = 'CASH' AND deleted_at IS NULL")));
    PaymentService payments(tickets);
    (void)awaitTask(payments.recordPayment(cash, Money(10000), id, user));
    return id;
}

// Two customers, one owing past its limit; the one that owes.
inline QString customersWithActivity(SeededScope& scope)
{
    // The amounts put the first customer over the limit: 62000 charged to the account less 5000
    // collected is 57000, against a credit limit of 50000.
    CustomerAccountRepository& customers = scope.container().read(customerAccountRepositoryProvider);
    CustomersCompanion company;
    company.name = QStringLiteral("Kaya İnşaat Ltd. Şti.");
    company.type = QStringLiteral("COMPANY");
    company.phone = std::optional<QString>(QStringLiteral("0532 111 22 33"));
    company.creditLimit = std::optional<qint64>(50000);
    const QString owing = awaitTask(customers.saveCustomer(company, std::nullopt)).value();
    CustomersCompanion person;
    person.name = QStringLiteral("Deniz Yılmaz");
    (void)awaitTask(customers.saveCustomer(person, std::nullopt));
    TicketService& tickets = scope.container().read(ticketServiceProvider);
    const QString ticket = partlyPaidTicket(scope);
    const PaymentMethod account = *awaitTask(scope.database().selectOne(
        scope.database().paymentMethods(), QStringLiteral("WHERE kind = 'ACCOUNT' AND deleted_at IS NULL")));
    PaymentService payments(tickets);
    PaymentOptions options;
    // Ties the account payment to the customer; this is what makes the ticket's amount that
    // customer's debt.
    options.customerId = owing;
    (void)awaitTask(payments.recordPayment(account, Money(62000), ticket, userOf(scope), options));
    const PaymentMethod cash = *awaitTask(scope.database().selectOne(
        scope.database().paymentMethods(), QStringLiteral("WHERE kind = 'CASH' AND deleted_at IS NULL")));
    (void)awaitTask(customers.recordCollection(owing, QStringLiteral("Havale"), {{Money(5000), cash.id}}, {},
                                               userOf(scope)));
    return owing;
}

// The customer the account page shows, set by the list's picture of the same scope.
inline QString& shownCustomer()
{
    // One string for the whole program, as the function is inline. It is empty until the customer
    // list has been arranged, so the account page must come after it.
    static QString id;
    return id;
}

// A timeout is recorded with the missing key, but the arrangement carries on.
inline void waitFor(AppRouter& router, const QString& key)
{
    EXPECT_TRUE(waitUntil([&] { return findVisible(router.parent(), key) != nullptr; })) << key.toStdString();
}

// Closes a checkout or split bill left open by the previous picture.
inline void closeDialogs(AppRouter& router)
{
    // A key that is absent or hidden is skipped, so calling this with nothing open does no harm.
    // Each key is looked up only after the click before it.
    for (const char* key : {"payment-done", "checkout-close", "split-close"}) {
        if (QWidget* close = findVisible(router.parent(), QString::fromLatin1(key)))
            QTest::mouseClick(close, Qt::LeftButton);
    }
    UiTestWindow::settle();
}

inline Arrange checkout()
{
    return [](SeededScope& scope, AppRouter& router) {
        router.go(QStringLiteral("/customers"));
        // The wrapper captures nothing and takes the running task as a parameter, so the task
        // lives in the coroutine's own frame while the dialog is open. Awaiting it here would
        // block until the dialog is answered.
        detachTask([](QCoro::Task<CheckoutResult> running) -> QCoro::Task<void> {
            (void)co_await std::move(running);
        }(showCheckoutDialog(router.shell(), CheckoutServices::from(scope.container()),
                                                           {partlyPaidTicket(scope), {}, {}, {}, {}})));
        waitFor(router, QStringLiteral("method-CASH"));
        // The payment method is chosen before the notes are tapped, so the picture shows a cash
        // payment being entered.
        clickKey(router.parent(), QStringLiteral("method-CASH"));
        clickKey(router.parent(), QStringLiteral("note-200"));
        clickKey(router.parent(), QStringLiteral("note-50"));
    };
}

inline Arrange splitBill()
{
    return [](SeededScope& scope, AppRouter& router) {
        // Must come before the new dialog starts, or the checkout would still lie over the shell.
        closeDialogs(router);
        detachTask([](QCoro::Task<bool> running) -> QCoro::Task<void> {
            (void)co_await std::move(running);
        }(showSplitBillDialog(router.shell(), CheckoutServices::from(scope.container()),
                                                 partlyPaidTicket(scope))));
        waitFor(router, QStringLiteral("split-pay"));
    };
}

inline Arrange customersPage()
{
    return [](SeededScope& scope, AppRouter& router) {
        closeDialogs(router);
        // The data is stored before the page is opened, so the list and its summary load with it.
        shownCustomer() = customersWithActivity(scope);
        router.go(QStringLiteral("/customers"));
        waitFor(router, QStringLiteral("summary-in-debt"));
    };
}

inline Arrange accountPage()
{
    return [](SeededScope&, AppRouter& router) {
        // Uses the id left by the list's arrangement, which has to have run in the same scope.
        router.go(QStringLiteral("/customers/") + shownCustomer());
        waitFor(router, QStringLiteral("customer-collect"));
    };
}

inline Arrange collect()
{
    return [](SeededScope&, AppRouter& router) {
        // Waits until the button is enabled and not merely visible; a click on a disabled button
        // would open nothing.
        EXPECT_TRUE(waitUntil([&] {
            auto* button = findVisible<QWidget>(router.parent(), QStringLiteral("customer-collect"));
            return button && button->isEnabled();
        }));
        clickKey(router.parent(), QStringLiteral("customer-collect"));
        waitFor(router, QStringLiteral("collect-amount-0"));
        // Adds a second part, so the dialog is drawn with a split collection.
        clickKey(router.parent(), QStringLiteral("collect-add-part"));
    };
}

inline Arrange customerForm()
{
    return [](SeededScope&, AppRouter& router) {
        // Does not navigate: the customer's account page must still be in view.
        clickKey(router.parent(), QStringLiteral("customer-edit"));
        waitFor(router, QStringLiteral("customerForm"));
    };
}

inline Arrange picker()
{
    return [](SeededScope& scope, AppRouter& router) {
        // Detached for the same reason as the checkout: the picker's task ends with the choice,
        // which is never made here.
        detachTask([](QCoro::Task<std::optional<Customer>> running) -> QCoro::Task<void> {
            (void)co_await std::move(running);
        }(pickCustomer(router.shell(), CustomerServices::from(scope.container()))));
        waitFor(router, QStringLiteral("customer-search"));
    };
}

} // namespace paymentShots
