// A payment at the till: a takeaway ticket of 8 lines paid in cash through the open checkout,
// from the press of "Take Payment" until the checkout's completion is painted by the window's own
// update (the ticket closed), against the same payment recorded by the payment service alone on a ticket of
// its own. The two take turns round by round; the checkout is open and settled before the clock
// starts, as a cashier has it in front of them. Offscreen, 1280 x 800.
//   build/bench/payments/checkout_bench
#include "../support/BenchGoals.h"
#include "../support/RunTask.h"
#include "../support/ScreenBenchFixture.h"
#include "core/enums/TicketType.h"
#include "core/money/Quantity.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/UsersTable.h"
#include "payments/CheckoutMethods.h"
#include "payments/PaymentService.h"
#include "payments/ui/CheckoutDialog.h"
#include "pos/TicketService.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PosProviders.h"
#include "support/AwaitTask.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QStackedWidget>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize windowSize{1280, 800};
constexpr int linesPerTicket = 8;
constexpr int rounds = 21;

// Notes the first paint of the widget it watches.
class PaintSeen final : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

QWidget* visible(QWidget& window, const char* key)
{
    for (QWidget* each : window.findChildren<QWidget*>(QString::fromLatin1(key))) {
        if (each->isVisible())
            return each;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch({.seed = BranchSeed::all});
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    const User manager = branch.signInManager();

    TicketService& tickets = container.read(ticketServiceProvider);
    const Product product = *awaitTask(
        database->selectOne(database->products(), QStringLiteral("WHERE deleted_at IS NULL LIMIT 1")));
    const auto openTicket = [&] {
        const QString id = *awaitTask(tickets.openTicket(TicketType::takeaway, manager.id));
        for (int i = 0; i < linesPerTicket; ++i) {
            if (!awaitTask(tickets.addExternalItem(id, product.id, QStringLiteral("Ürün %1").arg(i),
                                                   Quantity(1000), Money(1000 + 250 * i), manager.id))
                     .ok())
                throw std::runtime_error("a line was refused");
        }
        return id;
    };
    const QList<PaymentMethod> methods = awaitTask(database->run([&database](Connection& connection) {
        return activePaymentMethods(connection, *database, AccountMethods::included);
    }));
    PaymentMethod cash;
    for (const PaymentMethod& each : methods) {
        if (each.kind == QStringLiteral("CASH"))
            cash = each;
    }

    QWidget& window = branch.showWindow(windowSize, BenchWindow::englishDialogHost);

    PaymentService payments(tickets);
    std::vector<double> alone;
    std::vector<double> paid;
    std::vector<double> repainted;
    std::vector<double> contentRepainted;
    for (int round = 0; round < rounds; ++round) {
        {
            const QString ticketId = openTicket();
            const Money due(linesPerTicket * 1000 + 250 * (linesPerTicket * (linesPerTicket - 1) / 2));
            QElapsedTimer timer;
            timer.start();
            const Result<TenderSplit> recorded =
                runTask(payments.recordPayment(cash, due, ticketId, manager.id));
            alone.push_back(elapsedMs(timer));
            if (!recorded.ok())
                throw std::runtime_error("the payment was refused");
        }
        settle();
        {
            const QString ticketId = openTicket();
            auto checkout = std::make_shared<CheckoutSession>(container.shared(ticketServiceProvider),
                                                              CheckoutRequest{ticketId, {}, {}, {}, {}});
            CheckoutDialog* dialog =
                CheckoutDialog::open(&window, CheckoutServices::from(container), checkout);
            auto* take =
                static_cast<QAbstractButton*>(dialog->findChild<QWidget*>(QStringLiteral("payment-take")));
            waitClosely([&] { return take->isVisible() && take->isEnabled(); }, "the checkout did not open");
            waitClosely([&] { return visible(window, "method-CASH") != nullptr; }, "no cash tile");
            static_cast<QAbstractButton*>(visible(window, "method-CASH"))->click();
            settle();
            window.repaint();
            // Painted as the window paints it: the completion's own paint, not a forced repaint
            // of the whole window.
            PaintSeen painted;
            dialog->findChild<QWidget*>(QStringLiteral("payment-completed"))->installEventFilter(&painted);
            QElapsedTimer timer;
            timer.start();
            take->click();
            waitClosely([&] { return painted.seen; }, "the payment did not complete");
            paid.push_back(elapsedMs(timer));
            // The floor's paint: the completion as it stands painted again, no work before it.
            QElapsedTimer paint;
            paint.start();
            dialog->findChild<QWidget*>(QStringLiteral("payment-completed"))->repaint();
            repainted.push_back(elapsedMs(paint));
            // And every pixel a completed payment changes: the header's figures and the page.
            QWidget* content = dialog->findChild<QStackedWidget*>()->parentWidget();
            QElapsedTimer contentPaint;
            contentPaint.start();
            content->repaint();
            contentRepainted.push_back(elapsedMs(contentPaint));
            dialog->finish();
            settle();
        }
        settle();
    }

    const double aloneMs = median(alone);
    const double paidMs = median(paid);
    std::printf("a takeaway ticket of %d lines paid in cash, offscreen %d x %d, median of %d rounds:\n",
                linesPerTicket, windowSize.width(), windowSize.height(), rounds);
    std::printf("  recordPayment alone                    %8.2f ms\n", aloneMs);
    std::printf("  Take Payment to the completion painted %8.2f ms  (%.2fx)\n", paidMs, paidMs / aloneMs);
    const double repaintMs = median(repainted);
    std::printf("  floor: recordPayment + the completion repainted %8.2f ms  (%.2fx)\n", aloneMs + repaintMs,
                (aloneMs + repaintMs) / aloneMs);
    const double contentMs = median(contentRepainted);
    std::printf("  floor: recordPayment + the checkout's content repainted %8.2f ms  (%.2fx)\n",
                aloneMs + contentMs, (aloneMs + contentMs) / aloneMs);
    reportResult(benchGoals::checkoutPayment, paidMs, aloneMs, "ms");
    reportResult(benchGoals::checkoutFloor, aloneMs + repaintMs, aloneMs, "ms");
    reportResult(benchGoals::checkoutContentFloor, aloneMs + contentMs, aloneMs, "ms");
    return 0;
}
