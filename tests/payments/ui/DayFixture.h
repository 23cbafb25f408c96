#pragma once

// A signed-in manager over a seeded branch database, a window for the day's dialogs, and the
// sales the day's figures are made of, written through the real services.
#include "core/enums/TicketType.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/Quantity.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/ProductsTable.h"
#include "payments/PaymentService.h"
#include "pos/TicketService.h"
#include "reports/ZReport.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QLineEdit>

class DayFixture : public ::testing::Test
{
protected:
    explicit DayFixture(AppLanguage language = AppLanguage::en)
        : m_window(language)
    {
    }

    void SetUp() override { m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860")); }

    [[nodiscard]] ProviderContainer& container() { return m_scope.container(); }
    [[nodiscard]] WorkPeriodRepository& days() { return container().read(workPeriodRepositoryProvider); }
    [[nodiscard]] QString userId() { return m_scope.session().session()->user.id; }

    // Starts a dialog's flow; `outcome` is set when it ends.
    void start(QCoro::Task<bool> flow)
    {
        m_outcome.reset();
        detachTask([](QCoro::Task<bool> running, std::optional<bool>* outcome) -> QCoro::Task<void> {
            *outcome = co_await std::move(running);
        }(std::move(flow), &m_outcome));
        UiTestWindow::settle();
    }
    [[nodiscard]] bool finished()
    {
        return waitUntil([this] { return m_outcome.has_value(); });
    }

    void type(const QString& key, const QString& text)
    {
        auto* field = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(field) << key.toStdString();
        field->clear();
        QTest::keyClicks(field, text);
    }
    void submit() { clickKey(&m_window, QStringLiteral("appDialogPrimary")); }
    // Waits for the error line under a field to say something.
    QString errorOf(const QString& key)
    {
        QString text;
        waitUntil([&] {
            text = visibleText(&m_window, key + QStringLiteral("-error"));
            return !text.isEmpty();
        });
        return text;
    }
    [[nodiscard]] QString notice()
    {
        QString text;
        waitUntil([&] {
            SnackBar* bar = SnackBar::current(&m_window);
            text = bar ? bar->message() : QString();
            return !text.isEmpty();
        });
        return text;
    }

    // A takeaway ticket of one line at `price`, left open.
    QString openTicket(qint64 price)
    {
        const QString id = *awaitTask(tickets().openTicket(TicketType::takeaway, userId()));
        const Product product = *awaitTask(m_scope.database().selectOne(
            m_scope.database().products(), QStringLiteral("WHERE deleted_at IS NULL LIMIT 1")));
        EXPECT_TRUE(awaitTask(tickets().addExternalItem(id, product.id, QStringLiteral("Ürün"),
                                                        Quantity(1000), Money(price), userId()))
                        .ok());
        return id;
    }
    // A ticket of one line paid in full in cash (closed by the payment).
    void cashSale(qint64 price)
    {
        const QString id = openTicket(price);
        const PaymentMethod cash = *awaitTask(
            m_scope.database().selectOne(m_scope.database().paymentMethods(),
                                         QStringLiteral("WHERE kind = 'CASH' AND deleted_at IS NULL")));
        PaymentService payments(tickets());
        EXPECT_TRUE(awaitTask(payments.recordPayment(cash, Money(price), id, userId())).ok());
    }
    [[nodiscard]] TicketService& tickets()
    {
        if (!m_tickets)
            m_tickets =
                std::make_unique<TicketService>(m_scope.database(), container().read(writeContextProvider));
        return *m_tickets;
    }
    // The stored report of the latest close.
    [[nodiscard]] ZReport lastReport()
    {
        const WorkPeriod period = *awaitTask(m_scope.database().selectOne(
            m_scope.database().workPeriods(),
            QStringLiteral("WHERE closed_at IS NOT NULL ORDER BY closed_at DESC")));
        return *zReportOf(period);
    }

    SeededScope m_scope;
    UiTestWindow m_window;
    std::unique_ptr<TicketService> m_tickets;
    std::optional<bool> m_outcome;
};
