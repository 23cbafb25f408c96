// A payment at the till: a takeaway ticket of 8 lines paid in cash through the open checkout,
// from the press of "Take Payment" until the checkout's completion is painted by the window's own
// update (the ticket closed), against the same payment recorded by the payment service alone on a ticket of
// its own. The two take turns round by round; the checkout is open and settled before the clock
// starts, as a cashier has it in front of them. Offscreen, 1280 x 800.
//   build/bench/payments/checkout_bench
#include "../support/BenchGoals.h"
#include "../support/ProcessHeap.h"
#include "../support/RunTask.h"
#include "backoffice/LoginResult.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/DeviceIdentity.h"
#include "core/config/Preferences.h"
#include "core/enums/AppLanguage.h"
#include "core/enums/TicketType.h"
#include "core/money/Quantity.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/UsersTable.h"
#include "payments/CheckoutMethods.h"
#include "payments/PaymentService.h"
#include "payments/ui/CheckoutDialog.h"
#include "pos/TicketService.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/setup/DatabaseSeeder.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize windowSize{1280, 800};
constexpr int linesPerTicket = 8;
constexpr int rounds = 21;

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until `condition` holds, checking after every event.
template <typename Condition> void waitClosely(Condition condition, const char* failure)
{
    QElapsedTimer deadline;
    deadline.start();
    QTimer guard;
    guard.start(20000);
    while (!condition()) {
        if (deadline.elapsed() > 20000)
            throw std::runtime_error(failure);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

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
    tuneProcessHeapAsTheHostDoes();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppTheme::ensureInterFont();
    AppTheme::light().apply();
    setAnimationsEnabled(false);

    QTemporaryDir dir;
    auto prefs = std::make_shared<Preferences>(Preferences::filePathIn(dir.path()));
    prefs->setBool(QStringLiteral("device.setupCompleted"), true);
    auto database = std::make_shared<AppDatabase>(dir.path());
    const DeviceIdentity identity{newId(), newId()};
    {
        SyncWriteContext writer(*database, identity, OutboxTarget::cloud);
        DatabaseSeeder seeder(*database, writer, identity.deviceId, identity.branchId,
                              SeedPins(QStringLiteral("5860"), QStringLiteral("9517"), QStringLiteral("7485"),
                                       QStringLiteral("4629")),
                              PinHasher(1000));
        awaitTask(seeder.seedAllData());
    }
    ProviderContainer container;
    container.overrideWith(sharedPreferencesProvider, prefs);
    container.overrideWith(appDatabaseProvider, database);
    container.overrideWith(deviceIdentityProvider, std::make_shared<DeviceIdentity>(identity));
    StaffSessionNotifier& session = container.read(staffSessionProvider);
    const User manager = *awaitTask(database->selectOne(database->users(), QStringLiteral("WHERE name = ?"),
                                                        {QStringLiteral("Yönetici")}));
    const LoginResult in = awaitTask(session.attemptPinLogin(manager, QStringLiteral("5860")));
    awaitTask(session.signIn(std::get<LoginOk>(in).session));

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

    QWidget window;
    window.setProperty(AppLocalizations::contextProperty, enumCode(AppLanguage::en));
    qApp->setProperty(AppLocalizations::contextProperty, enumCode(AppLanguage::en));
    window.setProperty(ModalOverlay::hostProperty, true);
    window.resize(windowSize);
    window.show();
    settle();

    PaymentService payments(tickets);
    std::vector<double> alone;
    std::vector<double> paid;
    std::vector<double> repainted;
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
            CheckoutDialog* dialog = CheckoutDialog::open(&window, container, checkout);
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
            dialog->finish();
            settle();
        }
        settle();
    }
    database->close();

    const double aloneMs = median(alone);
    const double paidMs = median(paid);
    std::printf("a takeaway ticket of %d lines paid in cash, offscreen %d x %d, median of %d rounds:\n",
                linesPerTicket, windowSize.width(), windowSize.height(), rounds);
    std::printf("  recordPayment alone                    %8.2f ms\n", aloneMs);
    std::printf("  Take Payment to the completion painted %8.2f ms  (%.2fx)\n", paidMs, paidMs / aloneMs);
    const double repaintMs = median(repainted);
    std::printf("  floor: recordPayment + the completion repainted %8.2f ms  (%.2fx)\n", aloneMs + repaintMs,
                (aloneMs + repaintMs) / aloneMs);
    reportResult(benchGoals::checkoutPayment, paidMs, aloneMs, "ms");
    reportResult(benchGoals::checkoutFloor, aloneMs + repaintMs, aloneMs, "ms");
    return 0;
}
