/*
 * Runs the payment dialog as a background task while the test drives it through its widgets. A
 * test writes a ticket, opens the checkout, presses keys and reads labels, then waits until the
 * result of the finished task lands in a shared field. Widgets are found by their object names,
 * called keys here. Helpers that wait run the event loop until something shows, while the plain
 * readers look only once, so a test should wait for a change before it reads.
 */
#pragma once

// A signed-in till over a seeded branch database with the payment dialogs installed, a window
// for them, and tickets written through the real ticket service.
#include "backoffice/CurrencyService.h"
#include "core/enums/TicketType.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/Quantity.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/ProductsTable.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/ui/CheckoutDialog.h"
#include "payments/ui/PaymentDialogsInstall.h"
#include "pos/TicketService.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QPushButton>

class CheckoutFixture : public ::testing::Test
{
protected:
    explicit CheckoutFixture(QSize size = QSize(1280, 800), AppLanguage language = AppLanguage::en)
        : m_window(language, false, size)
    {
    }

    void SetUp() override
    {
        m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
        installPaymentDialogs(container());
    }

    [[nodiscard]] ProviderContainer& container() { return m_scope.container(); }
    [[nodiscard]] TicketService& tickets() { return container().read(ticketServiceProvider); }
    [[nodiscard]] CustomerAccountRepository& customers()
    {
        return container().read(customerAccountRepositoryProvider);
    }
    // Looked up afresh on each call, so after a test signs in someone else, new tickets carry that
    // user. Somebody must be signed in.
    [[nodiscard]] QString userId() { return m_scope.session().session()->user.id; }

    // A takeaway ticket with one line per price (quantity 1 each), left open.
    QString openTicket(const QList<qint64>& prices, const QList<qint64>& quantities = {})
    {
        const QString id = *awaitTask(tickets().openTicket(TicketType::takeaway, userId()));
        // Any product that is not deleted will do, because the name, quantity and price of each
        // line come from the test.
        const Product product = *awaitTask(m_scope.database().selectOne(
            m_scope.database().products(), QStringLiteral("WHERE deleted_at IS NULL LIMIT 1")));
        for (int i = 0; i < prices.size(); ++i) {
            // Quantities are in thousandths, so 1000 is one piece and 2500 would be two and a
            // half. A price without a matching quantity counts as one piece.
            const qint64 quantity = i < quantities.size() ? quantities[i] : 1000;
            EXPECT_TRUE(
                awaitTask(tickets().addExternalItem(id, product.id, QStringLiteral("Item %1").arg(i + 1),
                                                    Quantity(quantity), Money(prices[i]), userId()))
                    .ok());
        }
        return id;
    }
    QString addCustomer(const QString& name, std::optional<qint64> limit)
    {
        CustomersCompanion changes;
        changes.name = name;
        changes.creditLimit = limit;
        return awaitTask(customers().saveCustomer(changes, std::nullopt)).value();
    }

    // Opens the checkout; `result` is set when it is closed.
    void checkout(CheckoutRequest request)
    {
        // Clears the result of an earlier checkout, which would otherwise make closed() succeed at
        // once.
        m_result.reset();
        // The task and the target pointer are passed as parameters, not captured: a coroutine
        // keeps its parameters in its own frame, whereas captures would die with this temporary
        // lambda at the end of the statement.
        detachTask([](QCoro::Task<CheckoutResult> running,
                      std::optional<CheckoutResult>* out) -> QCoro::Task<void> {
            *out = co_await std::move(running);
        }(showCheckoutDialog(&m_window, CheckoutServices::from(container()), std::move(request)), &m_result));
        // The button marks a dialog ready for input. A failure here leaves only this helper, so
        // the test body still runs on.
        ASSERT_TRUE(
            waitUntil([this] { return findVisible(&m_window, QStringLiteral("payment-take")) != nullptr; }));
    }
    [[nodiscard]] bool closed()
    {
        // Gives false when the time runs out; tests assert it before they read the result, which
        // would otherwise be empty.
        return waitUntil([this] { return m_result.has_value(); });
    }

    void click(const QString& key) { clickKey(&m_window, key); }
    // Keypad presses: digits, "," the decimal key, "<" backspace.
    void keys(const QString& typed)
    {
        for (const QChar key : typed) {
            // The decimal key has a name of its own because its label changes with the language.
            click(key == u','   ? QStringLiteral("pinKey-decimal")
                  : key == u'<' ? QStringLiteral("pinKey-backspace")
                                : QStringLiteral("pinKey-") + key);
        }
    }
    // A press on the backdrop of the overlay that holds the widget with this key.
    void dismissOverlayOf(const QString& key)
    {
        QWidget* widget = findVisible(&m_window, key);
        ASSERT_TRUE(widget) << key.toStdString();
        // Climbs from the widget to the overlay around it, so with a sheet lying over the checkout
        // the right backdrop is hit. A widget outside any overlay ends the climb at null and fails
        // the check.
        while (widget && widget->objectName() != QStringLiteral("modalOverlay"))
            widget = widget->parentWidget();
        ASSERT_TRUE(widget);
        // A point in the corner, away from the panel that the overlay holds.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
        UiTestWindow::settle();
    }
    // The text of a label whether or not it shows.
    [[nodiscard]] QString anyText(const QString& key)
    {
        auto* label = m_window.findChild<QLabel*>(key);
        return label ? label->text() : QString();
    }
    [[nodiscard]] QString text(const QString& key) { return visibleText(&m_window, key); }
    [[nodiscard]] bool shows(const QString& key)
    {
        return waitUntil([&] { return findVisible(&m_window, key) != nullptr; });
    }
    [[nodiscard]] QString notice()
    {
        QString message;
        waitUntil([&] {
            // Fetched again on each round, since the bar may not exist yet or may be replaced. If
            // none appears in time, the returned text is empty.
            SnackBar* bar = SnackBar::current(&m_window);
            message = bar ? bar->message() : QString();
            return !message.isEmpty();
        });
        return message;
    }
    void chooseCurrency(const QString& code)
    {
        auto* combo = findVisible<QComboBox>(&m_window, QStringLiteral("payment-currency"));
        ASSERT_TRUE(combo);
        // Searches by the currency code stored with the entry, not by its visible label; a missing
        // code gives −1.
        const int index = combo->findData(code);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // Qt sends this signal only for a choice made by the user, so setting the index in code
        // has to be followed by sending it by hand.
        emit combo->activated(index);
        UiTestWindow::settle();
    }
    // A press on the dimmed backdrop beside the checkout.
    void tapOutside() { dismissOverlayOf(QStringLiteral("checkout")); }
    [[nodiscard]] qint64 count(const QString& sql) { return m_scope.count(sql); }
    [[nodiscard]] qint64 value(const QString& sql) { return m_scope.count(sql); }

    // Declared before the window so that it is destroyed after it: the dialogs in the window use
    // services that live in this scope.
    SeededScope m_scope;
    UiTestWindow m_window;
    std::optional<CheckoutResult> m_result;
};
