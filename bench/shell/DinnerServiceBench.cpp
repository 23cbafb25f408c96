// A dinner service on a branch of three devices on 127.0.0.1 (the main register, a terminal, a
// waiter device, kitchen printers on loopback, the bill printer behind a CUPS queue, the test
// cloud), each step done where it is done in a restaurant and awaited where it lands: printed,
// replicated to the next device, accepted by the cloud. Against it, in the same run, the same
// steps through the same services on one database, with nothing to wait for. The ratio is what
// the network, the replication and the printing add to an evening.
//   build/bench/shell/dinner_service_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "channels/CallerIdService.h"
#include "channels/OnlineOrderRepository.h"
#include "channels/OnlineOrderService.h"
#include "core/enums/TicketItemKind.h"
#include "core/enums/TicketType.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/PaymentService.h"
#include "payments/SplitBill.h"
#include "payments/WorkPeriodRepository.h"
#include "pos/TicketService.h"
#include "printing/BillPrinterRequests.h"
#include "printing/PrintPayloads.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/branch/DinnerBranch.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PosProviders.h"
#include "sync/SettingsStore.h"
#include "sync/hub/HubTestClient.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <vector>

namespace {

constexpr auto landing = std::chrono::seconds(60);

template <typename T> T ok(QCoro::Task<Result<T>> task)
{
    Result<T> result = awaitTask(std::move(task));
    if (!result.ok())
        throw std::runtime_error(result.error().code.toStdString());
    return std::move(result).value();
}
void ok(QCoro::Task<Result<void>> task)
{
    if (const Result<void> result = awaitTask(std::move(task)); !result.ok())
        throw std::runtime_error(result.error().code.toStdString());
}
void landed(const std::function<bool()>& condition)
{
    if (!waitUntil(condition, landing))
        throw std::runtime_error("a step did not land");
}

// The devices of the evening. On the branch each step is awaited where it lands; alone, the
// three roles are one device and nothing is awaited.
struct Evening
{
    BranchDevice& hub;
    BranchDevice& waiter;
    BranchDevice& terminal;
    DinnerBranch* branch = nullptr;
    // The time of each step, in ms, in the order of the evening.
    std::vector<std::pair<const char*, double>> steps = {};
    QElapsedTimer stepClock = {};

    void step(const char* name)
    {
        steps.emplace_back(name, double(stepClock.nsecsElapsed()) / 1e6);
        stepClock.restart();
    }

    QString value(BranchDevice& device, const QString& sql, SqlParams params = {})
    {
        return device.value(sql, std::move(params)).toText();
    }
    Product product(BranchDevice& device, const QString& name)
    {
        return *awaitTask(device.database().selectOne(device.database().products(),
                                                      QStringLiteral("WHERE name = ?"), {name}));
    }
    PaymentMethod method(const QString& kind)
    {
        return *awaitTask(terminal.database().selectOne(terminal.database().paymentMethods(),
                                                        QStringLiteral("WHERE kind = ? ORDER BY sort_order"),
                                                        {kind}));
    }
    QString table(BranchDevice& device, const QString& name)
    {
        return value(device, QStringLiteral("SELECT id FROM dining_tables WHERE name = ?"), {name});
    }
    QString line(const QString& ticket, const QString& name)
    {
        return value(terminal,
                     QStringLiteral("SELECT id FROM ticket_items WHERE ticket_id = ? AND "
                                    "product_name_snapshot = ? AND deleted_at IS NULL LIMIT 1"),
                     {ticket, name});
    }
    // Waits until `device` holds as many rows as the main register (on the branch only).
    void caughtUp(BranchDevice& device, const QString& table, const QString& where = QStringLiteral("1"))
    {
        if (!branch)
            return;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where);
        landed([&] { return device.count(sql) == hub.count(sql); });
    }
    void printed(PrinterListener& printer, int jobs)
    {
        if (branch && !printer.waitForClosed(jobs)) {
            throw std::runtime_error("job " + std::to_string(jobs) + " was not printed at " +
                                     printer.address().toStdString());
        }
    }

    void run()
    {
        stepClock.start();
        const QString manager = hub.user(QStringLiteral("Yönetici")).id;
        ok(hub.read(workPeriodRepositoryProvider).openDay(manager, Money(50000)));
        caughtUp(waiter, QStringLiteral("work_periods"));
        step("the day opened, on the waiter device");

        // The waiter's three tables, sent to the kitchen.
        TicketService& waiterTickets = waiter.read(ticketServiceProvider);
        const QString mehmet = waiter.user(QStringLiteral("Mehmet Garson")).id;
        QStringList tickets;
        for (const char* name : {"M-01", "M-02", "M-03"})
            tickets.append(ok(waiterTickets.openTicket(TicketType::dineIn, mehmet, 2,
                                                       table(waiter, QString::fromLatin1(name)))));
        const Product adana = product(waiter, QStringLiteral("Adana Kebap"));
        const Modifier cheese = *awaitTask(waiter.database().selectOne(
            waiter.database().modifiers(), QStringLiteral("WHERE name = 'Ekstra peynir'")));
        ok(waiterTickets.addCartItem(std::nullopt, adana, tickets[0], mehmet, QStringLiteral("Az acılı"),
                                     Quantity(1000),
                                     {ModifierChoice{cheese.id, cheese.name, cheese.priceDelta}}));
        ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Ayran")), tickets[0],
                                     mehmet, std::nullopt, Quantity(2000)));
        ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Köfte")), tickets[1],
                                     mehmet));
        ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Künefe")), tickets[1],
                                     mehmet));
        ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Mercimek Çorbası")),
                                     tickets[2], mehmet));
        for (const QString& ticket : tickets)
            ok(waiterTickets.sendToKitchen(ticket, mehmet));
        if (branch) {
            printed(branch->grill, 3);
            printed(branch->pastry, 1);
            printed(branch->bar, 1);
        }
        step("three tables sent, printed");

        // The terminal moves, merges, voids with the manager's approval and gives a discount.
        caughtUp(terminal, QStringLiteral("ticket_items"), QStringLiteral("sent_at IS NOT NULL"));
        TicketService& service = terminal.read(ticketServiceProvider);
        const QString ayse = terminal.user(QStringLiteral("Ayşe Kasiyer")).id;
        ok(service.moveItems({{line(tickets[0], QStringLiteral("Ayran")), Quantity(1000)}}, tickets[0],
                             table(terminal, QStringLiteral("M-03")), ayse));
        ok(service.mergeTickets(tickets[2], tickets[1], ayse));
        ok(service.correctItem(line(tickets[1], QStringLiteral("Köfte")), TicketItemKind::voided,
                               Quantity(1000), QStringLiteral("Yanlış sipariş"), ayse, true, manager));
        ok(service.setDiscount(tickets[0], std::nullopt, QStringLiteral("Müdavim"), ayse, 1000));
        if (branch)
            printed(branch->grill, 4);
        step("a move, a merge, a void printed, a discount");

        // An online order, accepted on the main register.
        const QString lahmacun = product(hub, QStringLiteral("Lahmacun")).id;
        QJsonObject order = TestCloudOnlineOrders::sampleOrder(QStringLiteral("online-1"), 11000, 2);
        QJsonArray items = order.value(QStringLiteral("items")).toArray();
        QJsonObject item = items.at(0).toObject();
        item.insert(QStringLiteral("productId"), lahmacun);
        items.replace(0, item);
        order.insert(QStringLiteral("items"), items);
        OnlineOrderRepository& online = hub.read(onlineOrderRepositoryProvider);
        if (branch) {
            branch->onlineOrders.inject(order, true);
            landed([&] { return hub.count(QStringLiteral("SELECT COUNT(*) FROM online_orders")) == 1; });
        } else {
            awaitTask(online.storePage(QJsonArray{order}, 1));
        }
        ok(online.acceptOrder(QStringLiteral("online-1"), 20, OnlineTillTexts::forLanguage(false), manager));
        if (branch) {
            hub.read(cloudServicesBootstrapProvider).onlineOrders()->requestRefresh();
            printed(branch->grill, 5);
            landed([&] { return branch->onlineOrders.actionCount(QStringLiteral("accept")) == 1; });
        }
        step("an online order accepted, printed");

        // A caller's takeaway, started on the terminal.
        const QString phone = QStringLiteral("0532 000 00 01");
        if (branch) {
            HubTestClient client(hub.hubPort());
            const HttpAnswer paired = client.post(
                QStringLiteral("/caller/pair"),
                QJsonDocument(QJsonObject{{QStringLiteral("code"), hub.pairingCode()},
                                          {QStringLiteral("deviceId"), QStringLiteral("caller-phone")},
                                          {QStringLiteral("deviceName"), QStringLiteral("Telefon")}})
                    .toJson(QJsonDocument::Compact));
            client.post(QStringLiteral("/caller/ring"),
                        QJsonDocument(QJsonObject{{QStringLiteral("phone"), phone},
                                                  {QStringLiteral("id"), QStringLiteral("call-1")}})
                            .toJson(QJsonDocument::Compact),
                        paired.json().value(QStringLiteral("token")).toString());
            caughtUp(terminal, QStringLiteral("incoming_calls"));
        } else {
            awaitTask(hub.read(callerIdServiceProvider)
                          .ring(phone, std::nullopt, QStringLiteral("call-1"),
                                QDateTime::currentMSecsSinceEpoch()));
        }
        CallerIdService& calls = terminal.read(callerIdServiceProvider);
        const std::optional<CallerMatch> caller = awaitTask(calls.lookupCaller(phone));
        const QString takeaway =
            ok(calls.startTakeawayFromCall(QStringLiteral("call-1"), phone, caller->name.value_or(QString()),
                                           QStringLiteral("Moda Cad. No: 5"), ayse));
        ok(service.addCartItem(std::nullopt, product(terminal, QStringLiteral("Kıymalı Pide")), takeaway,
                               ayse));
        ok(service.sendToKitchen(takeaway, ayse));
        step("a caller's takeaway started, sent");

        // The payments, each with its receipt.
        PaymentService payments(service);
        PrintingServices& printing = terminal.read(printingServicesProvider);
        auto due = [&](const QString& ticket) {
            return awaitTask(service.loadTicketSnapshot(ticket))->remainingDue();
        };
        ok(payments.recordPayment(method(QStringLiteral("CASH")),
                                  Money((due(tickets[0]).amountMinor() / 10000 + 1) * 10000), tickets[0],
                                  ayse));
        const QList<Money> shares = splitEqually(due(tickets[1]), 3);
        for (const Money& share : shares) {
            PaymentOptions part;
            part.splitGroup = equalSplitGroup(3);
            part.cap = share;
            ok(payments.recordPayment(method(QStringLiteral("CARD")), share, tickets[1], ayse, part));
        }
        PaymentOptions account;
        account.customerId = caller->customerId;
        ok(payments.recordPayment(method(QStringLiteral("ACCOUNT")), due(takeaway), takeaway, ayse, account));
        for (const QString& ticket : {tickets[0], tickets[1], takeaway})
            ok(printOnBillPrinter(printing, PrintJobKind::receipt, ticketPrintPayload(ticket)));
        if (branch) {
            printed(branch->till, 3);
        }
        step("the payments, three receipts printed");
        if (branch) {
            branch->onlineOrders.setStatus(QStringLiteral("online-1"), QStringLiteral("DELIVERED"));
            hub.read(cloudServicesBootstrapProvider).onlineOrders()->requestRefresh();
        } else {
            // What a pass does once the cloud took the accept: the action leaves the queue.
            for (const PendingOrderAction& action : awaitTask(online.pendingActions()))
                awaitTask(online.removeAction(action.id));
            order.insert(QStringLiteral("status"), QStringLiteral("DELIVERED"));
            awaitTask(online.storePage(QJsonArray{order}, 2));
            awaitTask(online.closeFinishedOrderTickets(OnlineTillTexts::forLanguage(false), manager));
        }

        // The day closes on the main register once every ticket there is settled.
        const QString open =
            QStringLiteral("SELECT COUNT(*) FROM tickets WHERE status IN ('OPEN', 'BILL_REQUESTED')");
        if (branch)
            landed([&] { return hub.count(open) == 0; });
        WorkPeriodRepository& days = hub.read(workPeriodRepositoryProvider);
        const CashDrawer drawer = awaitTask(days.loadDayData()).drawer;
        if (!std::holds_alternative<CloseDayDone>(ok(days.closeDay(drawer.expected(), manager))))
            throw std::runtime_error("the day did not close");
        step("the online order settled, the day closed");
    }
};

// What one evening took: its wall time and each step's, in ms.
struct EveningTimes
{
    double total = 0;
    std::vector<std::pair<const char*, double>> steps;
};

// The floor of the branch's chain, measured on the branch after its evening: one loopback HTTP
// exchange with the main register, and one change written on the waiter device until the
// terminal holds it (push, the main register's commit and announcement, the terminal's pull), and
// one receipt stored on the main register until it came out of the CUPS queue.
struct ChainFloor
{
    double httpExchangeMs = 0;
    double relayedChangeMs = 0;
    double cupsReceiptMs = 0;
};

ChainFloor measureFloor(DinnerBranch& branch)
{
    ChainFloor floor;
    std::vector<double> exchanges;
    HubTestClient client(branch.hub.hubPort());
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (client.get(QStringLiteral("/health")).status != 200)
            throw std::runtime_error("the main register did not answer");
        exchanges.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    floor.httpExchangeMs = median(exchanges);
    std::vector<double> relayed;
    SettingsStore& settings = branch.waiter.read(settingsStoreProvider);
    for (int i = 0; i < 5; ++i) {
        const QString key = QStringLiteral("bench.relay.%1").arg(i);
        QElapsedTimer clock;
        clock.start();
        awaitTask(settings.setSetting(key, QStringLiteral("1")));
        landed([&] {
            return branch.terminal.count(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = ?"),
                                         {key}) == 1;
        });
        relayed.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    floor.relayedChangeMs = median(relayed);
    std::vector<double> receipts;
    PrintingServices& printing = branch.hub.read(printingServicesProvider);
    const QString ticket = branch.hub.value(QStringLiteral("SELECT id FROM tickets LIMIT 1")).toText();
    for (int i = 0; i < 3; ++i) {
        const int before = branch.till.connectionCount();
        QElapsedTimer clock;
        clock.start();
        ok(printOnBillPrinter(printing, PrintJobKind::receipt, ticketPrintPayload(ticket)));
        if (!branch.till.waitForClosed(before + 1))
            throw std::runtime_error("the receipt did not come out of the CUPS queue");
        receipts.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    floor.cupsReceiptMs = median(receipts);
    return floor;
}

// One evening on a branch set up beforehand, then the chain's floor on the same branch.
EveningTimes branchEvening(ChainFloor& floor)
{
    DinnerBranch branch;
    branch.setUp();
    branch.terminal.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    QElapsedTimer clock;
    clock.start();
    Evening evening{branch.hub, branch.waiter, branch.terminal, &branch};
    evening.run();
    EveningTimes times{double(clock.nsecsElapsed()) / 1e6, evening.steps};
    floor = measureFloor(branch);
    return times;
}

// The same evening through the services of one seeded database, nothing started beside them.
EveningTimes servicesAlone()
{
    BranchDevice alone;
    alone.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    PrintersCompanion till;
    till.name = QStringLiteral("Kasa");
    till.connection = QStringLiteral("USB");
    till.address = QStringLiteral("kasa");
    const QString tillId = awaitTask(alone.read(printingServicesProvider).repository().savePrinter(till));
    awaitTask(
        alone.read(settingsStoreProvider).setSetting(QStringLiteral("print.receipt_printer_id"), tillId));
    QElapsedTimer clock;
    clock.start();
    Evening evening{alone, alone, alone};
    evening.run();
    return EveningTimes{double(clock.nsecsElapsed()) / 1e6, evening.steps};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // One evening on the branch a run: the CUPS client keeps the address of the first scheduler
    // it reached for the life of the process (bench/run-all --repeat gives the median of runs).
    constexpr int rounds = 3;
    std::vector<EveningTimes> alone;
    EveningTimes branch;
    ChainFloor floor;
    try {
        for (int round = 0; round < rounds; ++round)
            alone.push_back(servicesAlone());
        branch = branchEvening(floor);
    } catch (const std::exception& error) {
        // Thrown out of the evening, so that its CUPS scheduler and servers are stopped.
        std::fprintf(stderr, "the evening failed: %s\n", error.what());
        return 1;
    }
    auto aloneMedian = [&](const std::function<double(const EveningTimes&)>& of) {
        std::vector<double> values;
        for (const EveningTimes& times : alone)
            values.push_back(of(times));
        return median(values);
    };
    const double branchMs = branch.total;
    const double aloneMs = aloneMedian([](const EveningTimes& times) { return times.total; });
    std::printf("a dinner service:\n");
    std::printf("  the same steps through the services on one database (median of %d)   %9.1f ms\n", rounds,
                aloneMs);
    std::printf("  on the branch, each step awaited where it lands                       %9.1f ms  (%.1fx)\n",
                branchMs, branchMs / aloneMs);
    std::printf("per step (alone, branch):\n");
    for (std::size_t i = 0; i < branch.steps.size(); ++i) {
        const double stepAlone =
            aloneMedian([i](const EveningTimes& times) { return times.steps.at(i).second; });
        std::printf("  %-48s %8.1f ms %8.1f ms\n", branch.steps[i].first, stepAlone, branch.steps[i].second);
    }
    std::printf("the chain's floor on the branch:\n");
    std::printf("  one HTTP exchange with the main register (median of 21)  %8.2f ms\n",
                floor.httpExchangeMs);
    std::printf("  one change from the waiter device to the terminal (median of 5)  %8.1f ms\n",
                floor.relayedChangeMs);
    std::printf("  one receipt through the CUPS queue (median of 3)  %8.1f ms\n", floor.cupsReceiptMs);
    reportResult(benchGoals::dinnerService, branchMs, aloneMs, "ms");
    return 0;
}
