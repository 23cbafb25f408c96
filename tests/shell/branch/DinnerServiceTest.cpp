// A whole dinner service on one branch, on 127.0.0.1 with real parts: the day opened on the main
// register, tables taken on the waiter device and sent to the kitchen printers, lines moved,
// tables merged, a sent line voided and a discount given on the terminal, the bills paid in every
// way the till knows with receipts through the CUPS queue, and the day closed. At the end the
// three databases hold the same replicated rows, each sound, nothing waits to be sent, and every
// kitchen job came out of its printer once.
#include "DinnerBranch.h"
#include "channels/CallerIdService.h"
#include "channels/OnlineOrderRepository.h"
#include "channels/OnlineOrderService.h"
#include "channels/ui/IncomingCallOverlay.h"
#include "channels/ui/OnlineOrderDetailPane.h"
#include "channels/ui/OnlineOrdersServices.h"
#include "core/enums/TicketItemKind.h"
#include "core/enums/TicketType.h"
#include "core/logging/ErrorHooks.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DeliveryContactsTable.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/PaymentService.h"
#include "payments/SplitBill.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/CheckoutDialog.h"
#include "payments/ui/CloseDayDialog.h"
#include "payments/ui/DayServices.h"
#include "payments/ui/OpenDayDialog.h"
#include "payments/ui/SplitBillDialog.h"
#include "pos/CallerMatch.h"
#include "pos/DeliveryContactRepository.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/ui/OrderScreen.h"
#include "printing/EscPosEncoder.h"
#include "reports/ZReport.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PosProviders.h"
#include "support/UiTestWindow.h"
#include "sync/hub/HubTestClient.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>

namespace {

const QByteArray escInitialise = QByteArray::fromHex("1b40");
const QByteArray turkishCodePage = QByteArray::fromHex("1b740d");
const QByteArray escFullCut = QByteArray::fromHex("1d564200");
constexpr auto replication = std::chrono::seconds(60);
constexpr int offlineGlasses = 400;

QByteArray printed(const QString& text) { return encodeTextForCodepage(EscPosCodepage::cp857, text); }

template <typename T> T ok(QCoro::Task<Result<T>> task)
{
    Result<T> result = awaitTask(std::move(task));
    if (!result.ok())
        throw std::runtime_error(result.error().code.toStdString() + ": " +
                                 result.error().turkish.toStdString());
    return std::move(result).value();
}

// Every row of a replicated table as text, in key order.
QStringList rowsOf(BranchDevice& device, const TableDefinition& table)
{
    QStringList rows;
    for (const ResultRow& row : awaitTask(device.database().query(
             QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table.actualTableName())))) {
        QStringList values;
        for (int i = 0; i < row.size(); ++i)
            values.append(row.at(i).isNull() ? QStringLiteral("∅") : row.at(i).toText());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

class DinnerServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { branch.setUp(); }

    // Waits until the device holds as many rows of `table` matching `where` as the main register.
    bool caughtUp(BranchDevice& device, const QString& table, const QString& where = QStringLiteral("1"))
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where);
        return waitUntil([&] { return device.count(sql) == branch.hub.count(sql) && device.count(sql) > 0; },
                         replication);
    }
    Product product(BranchDevice& device, const QString& name)
    {
        return *awaitTask(device.database().selectOne(device.database().products(),
                                                      QStringLiteral("WHERE name = ?"), {name}));
    }
    ProductPortion portion(BranchDevice& device, const Product& product, const QString& name)
    {
        return *awaitTask(device.database().selectOne(device.database().productPortions(),
                                                      QStringLiteral("WHERE product_id = ? AND name = ?"),
                                                      {product.id, name}));
    }
    ModifierChoice option(BranchDevice& device, const QString& name)
    {
        const Modifier modifier = *awaitTask(device.database().selectOne(
            device.database().modifiers(), QStringLiteral("WHERE name = ?"), {name}));
        return ModifierChoice{modifier.id, modifier.name, modifier.priceDelta};
    }
    QString table(BranchDevice& device, const QString& name)
    {
        return device.value(QStringLiteral("SELECT id FROM dining_tables WHERE name = ?"), {name}).toText();
    }
    QString lineOf(BranchDevice& device, const QString& ticketId, const QString& name)
    {
        return device
            .value(QStringLiteral(
                       "SELECT id FROM ticket_items WHERE ticket_id = ? AND product_name_snapshot = ? "
                       "AND deleted_at IS NULL ORDER BY created_at LIMIT 1"),
                   {ticketId, name})
            .toText();
    }
    PaymentMethod method(BranchDevice& device, const QString& kind)
    {
        return *awaitTask(device.database().selectOne(device.database().paymentMethods(),
                                                      QStringLiteral("WHERE kind = ? ORDER BY sort_order"),
                                                      {kind}));
    }
    // The kitchen jobs the main register printed to the printer at `address`.
    qint64 printedJobs(const PrinterListener& printer)
    {
        return branch.hub.count(
            QStringLiteral("SELECT COUNT(*) FROM print_jobs j JOIN printers p ON p.id = j.printer_id "
                           "WHERE p.address = ? AND j.status = 'DONE'"),
            {printer.address()});
    }

    // A round of tea for a long table, each glass a line of its own, written in one go on the
    // waiter device with its network services stopped; the ticket's id.
    QString takeOfflineRound(const QString& tableName)
    {
        BranchDevice& waiter = branch.waiter;
        waiter.reopen();
        TicketService& tickets = waiter.read(ticketServiceProvider);
        const QString waiterId = waiter.user(QStringLiteral("Mehmet Garson")).id;
        const QString ticket =
            ok(tickets.openTicket(TicketType::dineIn, waiterId, 40, table(waiter, tableName)));
        const Product tea = product(waiter, QStringLiteral("Çay"));
        std::function<int(TicketTransaction&)> round = [&](TicketTransaction& t) {
            for (int seat = 1; seat <= offlineGlasses; ++seat)
                addCartItem(t, std::nullopt, tea, ticket, waiterId, QStringLiteral("Sandalye %1").arg(seat),
                            Quantity(1000), {});
            return offlineGlasses;
        };
        ok(tickets.perform(std::move(round)));
        return ticket;
    }

    // The order screen on `device`, loaded, filling the window.
    OrderScreen* openOrderScreen(BranchDevice& device, OrderScreenParams params)
    {
        auto* screen =
            new OrderScreen(OrderScreenServices::from(device.container()), std::move(params), &window);
        screen->resize(window.size());
        screen->show();
        if (!waitUntil([&] { return !screen->isLoading(); }, replication))
            throw std::runtime_error("the order screen did not load");
        return screen;
    }
    // Waits for the widget (menus and dialogs arrive from the database, panes redraw on their
    // live data) and clicks it.
    void tap(const QString& key)
    {
        bool clicked = false;
        waitUntil(
            [&] {
                if (clicked)
                    return true;
                if (QWidget* widget = findVisible(&window, key)) {
                    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
                    clicked = true;
                }
                return clicked;
            },
            replication);
        ASSERT_TRUE(clicked) << key.toStdString();
    }
    // The checkout of `ticket` on `device` over the window, loaded.
    void openCheckout(BranchDevice& device, const QString& ticket)
    {
        m_checkout.reset();
        detachTask([](QCoro::Task<CheckoutResult> running,
                      std::optional<CheckoutResult>* out) -> QCoro::Task<void> {
            *out = co_await std::move(running);
        }(showCheckoutDialog(&window, CheckoutServices::from(device.container()),
                                                          CheckoutRequest{ticket, {}, {}, {}, {}}),
                                                          &m_checkout));
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&window, QStringLiteral("payment-take")) != nullptr; }));
    }
    // On the checkout's completed view: the receipt asked for in Turkish (two languages are
    // active, so the cashier picks one), stored for the bill printer, then the checkout closed.
    void receiptThenClose()
    {
        BranchDevice& terminal = branch.terminal;
        const QString receiptJobs = QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE kind = 'RECEIPT'");
        const qint64 before = terminal.count(receiptJobs);
        tap(QStringLiteral("payment-print-receipt"));
        tap(QStringLiteral("print-lang-tr"));
        ASSERT_TRUE(waitUntil([&] { return terminal.count(receiptJobs) == before + 1; }));
        ++m_receipts;
        tap(QStringLiteral("payment-done"));
        ASSERT_TRUE(waitUntil([&] { return !findVisible(&window, QStringLiteral("checkout")); }));
    }
    // Runs one of the order screen's menu actions (moves, merge, history).
    void trigger(const QString& key)
    {
        auto* action = window.findChild<QAction*>(QStringLiteral("action-") + key);
        ASSERT_TRUE(action) << key.toStdString();
        action->trigger();
    }
    // Starts a panel's flow over the window; `dialogFinished` waits for its end.
    void runDialog(QCoro::Task<bool> flow)
    {
        m_outcome.reset();
        detachTask([](QCoro::Task<bool> running, std::optional<bool>* outcome) -> QCoro::Task<void> {
            *outcome = co_await std::move(running);
        }(std::move(flow), &m_outcome));
        UiTestWindow::settle();
    }
    [[nodiscard]] bool dialogFinished()
    {
        return waitUntil([this] { return m_outcome.has_value(); }, replication) && *m_outcome;
    }
    void typeInto(const QString& key, const QString& text)
    {
        auto* field = findVisible<QLineEdit>(&window, key);
        ASSERT_TRUE(field) << key.toStdString();
        field->clear();
        QTest::keyClicks(field, text);
    }

    DinnerBranch branch;
    UiTestWindow window{AppLanguage::en, false, QSize(1400, 900)};
    std::optional<bool> m_outcome;
    std::optional<CheckoutResult> m_checkout;
    int m_receipts = 0;
};

} // namespace

TEST_F(DinnerServiceTest, AWholeEveningOnThreeDevicesEndsWithOneTruthAndEveryTicketPrintedOnce)
{
    BranchDevice& hub = branch.hub;
    BranchDevice& terminal = branch.terminal;
    BranchDevice& waiter = branch.waiter;
    const QString manager = hub.user(QStringLiteral("Yönetici")).id;
    const Money openingCash(50000);

    // 1. The manager opens the day on the main register's panel with a float.
    runDialog(openDayDialog(&window, DayServices::from(hub.container())));
    typeInto(QStringLiteral("opening-cash"), QStringLiteral("500"));
    clickKey(&window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(dialogFinished());
    EXPECT_EQ(hub.count(QStringLiteral("SELECT COUNT(*) FROM work_periods WHERE closed_at IS NULL")), 1);
    ASSERT_TRUE(caughtUp(waiter, QStringLiteral("work_periods")));
    ASSERT_TRUE(caughtUp(waiter, QStringLiteral("print_routes")));
    ASSERT_TRUE(caughtUp(waiter, QStringLiteral("settings"), QStringLiteral("key LIKE 'print.%'")));
    ASSERT_TRUE(caughtUp(terminal, QStringLiteral("payment_methods")));

    // 2. The waiter opens three tables and sends them to the kitchen; the first on the order
    // screen, its kebab's portion, extra, removal and note chosen in the options dialog.
    TicketService& waiterTickets = waiter.read(ticketServiceProvider);
    const QString mehmet = waiter.user(QStringLiteral("Mehmet Garson")).id;
    const Product adana = product(waiter, QStringLiteral("Adana Kebap"));
    waiter.signIn(QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));
    OrderScreen* screen = openOrderScreen(waiter, {table(waiter, QStringLiteral("M-01")), std::nullopt, 2});
    tap(QStringLiteral("product-Adana Kebap"));
    tap(QStringLiteral("portion-") + portion(waiter, adana, QStringLiteral("1,5 Porsiyon")).id);
    tap(QStringLiteral("option-") + option(waiter, QStringLiteral("Ekstra peynir")).id);
    tap(QStringLiteral("remove-") + option(waiter, QStringLiteral("Soğan")).id);
    findVisible<QLineEdit>(&window, QStringLiteral("option-note"))->insert(QStringLiteral("Az acılı"));
    tap(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(
        waitUntil([&] { return screen->snapshot() && screen->snapshot()->normalItems().size() == 1; }));
    tap(QStringLiteral("product-Ayran"));
    tap(QStringLiteral("product-Ayran"));
    ASSERT_TRUE(waitUntil([&] {
        return screen->snapshot()->normalItems().size() == 2 &&
               screen->snapshot()->normalItems().last().quantity == 2000;
    }));
    tap(QStringLiteral("order-send"));
    ASSERT_TRUE(waitUntil([&] { return screen->snapshot()->unsentItems().isEmpty(); }));
    const QString first = screen->snapshot()->ticket.id;
    delete screen;
    const QString second =
        ok(waiterTickets.openTicket(TicketType::dineIn, mehmet, 3, table(waiter, QStringLiteral("M-02"))));
    const QString third =
        ok(waiterTickets.openTicket(TicketType::dineIn, mehmet, 2, table(waiter, QStringLiteral("M-03"))));
    ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Köfte")), second, mehmet));
    ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Künefe")), second, mehmet));
    const Product tea = product(waiter, QStringLiteral("Çay"));
    ok(waiterTickets.addCartItem(portion(waiter, tea, QStringLiteral("Büyük")), tea, second, mehmet));
    ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Mercimek Çorbası")), third,
                                 mehmet, std::nullopt, Quantity(2000)));
    ok(waiterTickets.addCartItem(std::nullopt, product(waiter, QStringLiteral("Kola")), third, mehmet));
    for (const QString& ticket : {second, third})
        EXPECT_GT(ok(waiterTickets.sendToKitchen(ticket, mehmet)), 0);

    ASSERT_TRUE(branch.grill.waitForClosed(3)) << branch.grill.connectionCount();
    ASSERT_TRUE(branch.pastry.waitForClosed(1));
    ASSERT_TRUE(branch.bar.waitForClosed(3));
    for (const PrinterListener* printer : {&branch.grill, &branch.pastry, &branch.bar})
        for (const QByteArray& bytes : printer->received()) {
            EXPECT_TRUE(bytes.startsWith(escInitialise + turkishCodePage)) << bytes.toHex().toStdString();
            EXPECT_TRUE(bytes.endsWith(escFullCut)) << bytes.toHex().toStdString();
        }
    const QByteArray grillPrinted = branch.grill.received().join();
    for (const char* text : {"Adana Kebap", "1,5 Porsiyon", "Ekstra peynir", "Soğan", "Az acılı", "Köfte",
                             "Mercimek Çorbası", "M-01"})
        EXPECT_TRUE(grillPrinted.contains(printed(QString::fromUtf8(text)))) << text;
    EXPECT_FALSE(grillPrinted.contains(printed(QStringLiteral("Künefe"))));
    EXPECT_TRUE(branch.pastry.received().front().contains(printed(QStringLiteral("Künefe"))));
    const QByteArray barPrinted = branch.bar.received().join();
    for (const char* text : {"Ayran", "Çay", "Kola"})
        EXPECT_TRUE(barPrinted.contains(printed(QString::fromUtf8(text)))) << text;

    // 3. On the terminal: a line moved, two tables merged, a sent line voided with the manager's
    // PIN (the kitchen gets a cancellation), a discount.
    // The terminal must know the lines were sent before it voids one: else it cancels nothing.
    ASSERT_TRUE(caughtUp(terminal, QStringLiteral("ticket_items"), QStringLiteral("sent_at IS NOT NULL")));
    terminal.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    TicketService& tickets = terminal.read(ticketServiceProvider);
    const QString ayse = terminal.user(QStringLiteral("Ayşe Kasiyer")).id;
    // On the first table's order screen: one of its two Ayran moved to the third table, then a
    // 10 % discount for a regular, which a cashier gives with the manager's PIN.
    screen = openOrderScreen(terminal, {table(terminal, QStringLiteral("M-01")), std::nullopt, 2});
    const QString ayran = lineOf(terminal, first, QStringLiteral("Ayran"));
    trigger(QStringLiteral("moveItems"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("move-qty-") + ayran) != nullptr; }));
    clickKey(findVisible(&window, QStringLiteral("move-qty-") + ayran), QStringLiteral("qty-plus"));
    tap(QStringLiteral("appDialogPrimary"));
    tap(QStringLiteral("pick-M-03"));
    auto ayranOn = [&](const QString& ticket) {
        return terminal.count(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM ticket_items WHERE "
                                             "ticket_id = ? AND product_name_snapshot = 'Ayran' AND "
                                             "kind = 'NORMAL' AND deleted_at IS NULL"),
                              {ticket});
    };
    ASSERT_TRUE(waitUntil([&] { return ayranOn(first) == 1000 && ayranOn(third) == 1000; }, replication));
    tap(QStringLiteral("order-discount"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&window, QStringLiteral("discount-value")) != nullptr; }));
    typeInto(QStringLiteral("discount-value"), QStringLiteral("10"));
    findVisible<QLineEdit>(&window, QStringLiteral("discount-note"))->insert(QStringLiteral("Müdavim"));
    tap(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&window, QStringLiteral("approvalSheet")) != nullptr; }));
    typePinInto(&window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    ASSERT_TRUE(
        waitUntil([&] { return screen->snapshot()->totals.discountTotal > Money::zero; }, replication));
    delete screen;
    // On the second table's: the third table merged into it, then the sent Köfte voided with a
    // reason and the manager's PIN.
    const int grillBeforeVoid = branch.grill.connectionCount();
    screen = openOrderScreen(terminal, {table(terminal, QStringLiteral("M-02")), std::nullopt, 3});
    trigger(QStringLiteral("mergeTables"));
    tap(QStringLiteral("pick-M-03"));
    tap(QStringLiteral("merge-confirm"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return terminal.value(QStringLiteral("SELECT status FROM tickets WHERE id = ?"), {third})
                       .toText() == QStringLiteral("MERGED");
        },
        replication));
    tap(QStringLiteral("line-Köfte"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("itemActionsDialog")) != nullptr; }));
    findVisible<QLineEdit>(&window, QStringLiteral("item-reason"))->insert(QStringLiteral("Yanlış sipariş"));
    tap(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&window, QStringLiteral("approvalSheet")) != nullptr; }));
    typePinInto(&window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    ASSERT_TRUE(waitUntil([&] {
        return terminal.count(
                   QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE ticket_id = ? AND kind = 'VOID' "
                                  "AND void_approved_by = ? AND void_reason = 'Yanlış sipariş'"),
                   {second, manager}) == 1;
    }));
    delete screen;
    ASSERT_TRUE(branch.grill.waitForClosed(grillBeforeVoid + 1));
    const QByteArray cancellation = branch.grill.received().at(grillBeforeVoid);
    EXPECT_TRUE(cancellation.contains(printed(QStringLiteral("Köfte"))));
    EXPECT_TRUE(cancellation.contains(printed(QStringLiteral("İPTAL")))) << cancellation.toStdString();

    // 4. An online order arrives through the test cloud's realtime channel and is accepted on the
    // main register with a preparation time; it prints in the kitchen once.
    QJsonObject order = TestCloudOnlineOrders::sampleOrder(QStringLiteral("online-1"), 11000, 2);
    QJsonArray orderItems = order.value(QStringLiteral("items")).toArray();
    QJsonObject orderItem = orderItems.at(0).toObject();
    orderItem.insert(QStringLiteral("productId"), product(hub, QStringLiteral("Lahmacun")).id);
    orderItems.replace(0, orderItem);
    order.insert(QStringLiteral("items"), orderItems);
    ASSERT_TRUE(waitUntil([&] { return branch.cloud.subscribedSockets() > 0; }, replication));
    branch.onlineOrders.inject(order, true);
    ASSERT_TRUE(waitUntil(
        [&] {
            return hub.count(QStringLiteral("SELECT COUNT(*) FROM online_orders WHERE id = 'online-1'")) == 1;
        },
        replication));
    const int grillBeforeOnline = branch.grill.connectionCount();
    // Accepted on the main register's order pane with 30 minutes; the pane wakes the service.
    auto* pane = new OnlineOrderDetailPane(OnlineOrdersServices::from(hub.container()),
                                           QStringLiteral("online-1"), &window);
    pane->resize(480, 900);
    pane->show();
    tap(QStringLiteral("prep-30"));
    tap(QStringLiteral("online-ACCEPTED"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !hub.value(QStringLiteral("SELECT ticket_id FROM online_orders WHERE id = 'online-1'"))
                        .isNull();
        },
        replication));
    const QString onlineTicket =
        hub.value(QStringLiteral("SELECT ticket_id FROM online_orders WHERE id = 'online-1'")).toText();
    ASSERT_TRUE(branch.grill.waitForClosed(grillBeforeOnline + 1));
    EXPECT_TRUE(branch.grill.received().at(grillBeforeOnline).contains(printed(QStringLiteral("Lahmacun"))));
    ASSERT_TRUE(waitUntil([&] { return branch.onlineOrders.actionCount(QStringLiteral("accept")) == 1; },
                          replication));
    EXPECT_EQ(branch.onlineOrders.actions().last().body.value(QStringLiteral("prep_minutes")).toInt(), 30)
        << QJsonDocument(branch.onlineOrders.actions().last().body).toJson().toStdString();
    delete pane;

    // 5. A caller rings the main register; the call reaches the terminal, where it starts a
    // takeaway ticket with the caller's saved address.
    const QString callerPhone = QStringLiteral("0532 000 00 01");
    const QString savedAddress = QStringLiteral("Moda Cad. No: 5, Kadıköy");
    awaitTask(hub.read(writeContextProvider)
                  .recordUpsert(hub.database().deliveryContacts(),
                                {{QStringLiteral("phone"), callerPhone},
                                 {QStringLiteral("phone_key"), normalizePhoneKey(callerPhone)},
                                 {QStringLiteral("name"), QStringLiteral("Ahmet Yılmaz")},
                                 {QStringLiteral("address"), savedAddress},
                                 {QStringLiteral("last_used_at"), QDateTime::currentMSecsSinceEpoch()}}));
    HubTestClient phone(hub.hubPort());
    const HttpAnswer paired =
        phone.post(QStringLiteral("/caller/pair"),
                   QJsonDocument(QJsonObject{{QStringLiteral("code"), hub.pairingCode()},
                                             {QStringLiteral("deviceId"), QStringLiteral("caller-phone")},
                                             {QStringLiteral("deviceName"), QStringLiteral("Telefon")}})
                       .toJson(QJsonDocument::Compact));
    ASSERT_EQ(paired.status, 200) << paired.body.constData();
    const HttpAnswer rang = phone.post(
        QStringLiteral("/caller/ring"),
        QJsonDocument(QJsonObject{{QStringLiteral("phone"), QStringLiteral("+90 532 000 00 01")},
                                  {QStringLiteral("id"), QStringLiteral("call-1")},
                                  {QStringLiteral("at"), double(QDateTime::currentMSecsSinceEpoch())}})
            .toJson(QJsonDocument::Compact),
        paired.json().value(QStringLiteral("token")).toString());
    ASSERT_EQ(rang.status, 200) << rang.body.constData();
    ASSERT_TRUE(caughtUp(terminal, QStringLiteral("incoming_calls")));
    CallerIdService& calls = terminal.read(callerIdServiceProvider);
    const std::optional<CallerMatch> caller = awaitTask(calls.lookupCaller(callerPhone));
    ASSERT_TRUE(caller && caller->address && caller->customerId);
    EXPECT_EQ(*caller->address, savedAddress);
    // The call's card over the terminal's screen: "New takeaway", the delivery form as the card
    // fills it, "Open ticket".
    installIncomingCallOverlay(terminal.container(), &window);
    tap(QStringLiteral("incoming-call-new-takeaway"));
    tap(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !terminal.value(QStringLiteral("SELECT ticket_id FROM incoming_calls WHERE id = 'call-1'"))
                        .isNull();
        },
        replication));
    delete window.findChild<IncomingCallOverlay*>();
    const QString takeaway =
        terminal.value(QStringLiteral("SELECT ticket_id FROM incoming_calls WHERE id = 'call-1'")).toText();
    EXPECT_EQ(
        terminal.value(QStringLiteral("SELECT customer_id FROM tickets WHERE id = ?"), {takeaway}).toText(),
        *caller->customerId);
    EXPECT_EQ(terminal.value(QStringLiteral("SELECT delivery_address FROM tickets WHERE id = ?"), {takeaway})
                  .toText(),
              savedAddress);
    ok(tickets.addCartItem(std::nullopt, product(terminal, QStringLiteral("Kıymalı Pide")), takeaway, ayse));
    ok(tickets.addCartItem(std::nullopt, product(terminal, QStringLiteral("Şalgam")), takeaway, ayse));
    EXPECT_EQ(ok(tickets.sendToKitchen(takeaway, ayse)), 2);

    // 6. The waiter device takes a long table while off the network, then runs as the real
    // program: it is killed while it pushes, started again, and carries on.
    const QString longTable = takeOfflineRound(QStringLiteral("M-04"));
    const qint64 offlineLines =
        waiter.count(QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE ticket_id = ?"), {longTable});
    waiter.close();
    {
        QProcess program;
        ProgramHome::start(program, branch.waiterHome.environment());
        AppDatabase watch(waiter.databaseFile());
        auto outbox = [&](const QString& status) {
            return awaitTask(watch.queryValue(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = ?"),
                                              {status}))
                .toInteger();
        };
        ASSERT_TRUE(waitUntil([&] { return outbox(QStringLiteral("SENT")) > 0; }, std::chrono::seconds(120)))
            << branch.waiterHome.log().toStdString();
        program.kill();
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_GT(outbox(QStringLiteral("PENDING")), 0) << "the push was over before the kill";

        ProgramHome::start(program, branch.waiterHome.environment());
        ASSERT_TRUE(waitUntil(
            [&] {
                return outbox(QStringLiteral("PENDING")) == 0 &&
                       hub.count(QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE ticket_id = ?"),
                                 {longTable}) == offlineLines;
            },
            std::chrono::seconds(120)))
            << branch.waiterHome.log().toStdString();
        ProgramHome::stop(program);
        awaitTask(watch.close());
    }
    waiter.reopen();
    waiter.start({&networkServicesProvider});
    EXPECT_EQ(ok(waiter.read(ticketServiceProvider).sendToKitchen(longTable, mehmet)), offlineLines);

    // 7. The terminal takes the payments on its checkout; each receipt is asked for there, in
    // the language the cashier picks, and comes out of the CUPS queue.
    auto due = [&](const QString& ticket) {
        return awaitTask(tickets.loadTicketSnapshot(ticket))->remainingDue();
    };

    // Cash with change: the banknote typed on the keypad.
    const Money firstDue = due(first);
    const Money tendered((firstDue.amountMinor() / 10000 + 1) * 10000);
    openCheckout(terminal, first);
    tap(QStringLiteral("method-CASH"));
    for (const QChar digit : QString::number(tendered.amountMinor() / 100))
        clickKey(&window, QStringLiteral("pinKey-") + digit);
    tap(QStringLiteral("payment-take"));
    receiptThenClose();
    const TenderSplit firstPaid{
        Money(terminal.count(QStringLiteral("SELECT amount FROM payments WHERE ticket_id = ?"), {first})),
        Money(terminal.count(QStringLiteral("SELECT change FROM payments WHERE ticket_id = ?"), {first}))};
    EXPECT_EQ(firstPaid.applied, firstDue);
    EXPECT_EQ(firstPaid.change, Money(tendered.amountMinor() - firstDue.amountMinor()));

    // The merged table split in three equal shares: card, euros at the stored rate, card.
    const QList<Money> shares = splitEqually(due(second), 3);
    std::optional<bool> splitDone;
    detachTask([](QCoro::Task<bool> running, std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await std::move(running);
    }(showSplitBillDialog(&window, CheckoutServices::from(terminal.container()), second), &splitDone));
    tap(QStringLiteral("split-equal"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&window, QStringLiteral("split-people")) != nullptr; }));
    clickKey(findVisible(&window, QStringLiteral("split-people")), QStringLiteral("qty-plus"));
    auto payShare = [&](const QString& kind, int paid) {
        tap(QStringLiteral("split-pay"));
        tap(QStringLiteral("method-") + kind);
        if (kind == QStringLiteral("CASH")) {
            ASSERT_TRUE(waitUntil([&] { return findVisible(&window, QStringLiteral("payment-currency")); }));
            auto* currency = findVisible<QComboBox>(&window, QStringLiteral("payment-currency"));
            currency->setCurrentIndex(currency->findData(QStringLiteral("EUR")));
            emit currency->activated(currency->currentIndex());
        }
        tap(QStringLiteral("payment-take"));
        if (paid < 3) {
            tap(QStringLiteral("payment-done"));
            ASSERT_TRUE(waitUntil([&] {
                return terminal.count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE ticket_id = ?"),
                                      {second}) == paid &&
                       !findVisible(&window, QStringLiteral("checkout"));
            }));
        } else {
            receiptThenClose();
        }
    };
    payShare(QStringLiteral("CARD"), 1);
    payShare(QStringLiteral("CASH"), 2);
    payShare(QStringLiteral("CARD"), 3);
    ASSERT_TRUE(waitUntil([&] { return splitDone.has_value(); }));
    EXPECT_TRUE(*splitDone);
    EXPECT_EQ(due(second), Money::zero);
    QList<qint64> shareAmounts;
    for (const char* group : {"EQUAL:3", "EQUAL:2", "EQUAL:1"})
        shareAmounts.append(terminal.count(
            QStringLiteral("SELECT amount FROM payments WHERE ticket_id = ? AND split_group = ?"),
            {second, QString::fromLatin1(group)}));
    EXPECT_EQ(shareAmounts, (QList<qint64>{shares.at(0).amountMinor(), shares.at(1).amountMinor(),
                                           shares.at(2).amountMinor()}));
    // The euros the checkout offers for the share: its amount in euro cents, rounded up, which
    // covers it at the stored rate; nothing is given back in lira for the part of a cent.
    const qint64 euroCents = qint64(std::ceil(double(shares.at(1).amountMinor()) / DinnerBranch::euroRate));
    EXPECT_EQ(
        terminal.count(
            QStringLiteral(
                "SELECT json_extract(payload_json, '$.foreignAmount') FROM ticket_events WHERE "
                "ticket_id = ? AND type = 'PAYMENT' AND json_extract(payload_json, '$.currency') = 'EUR'"),
            {second}),
        euroCents);
    const TenderSplit euroPaid{
        shares.at(1),
        Money(terminal.count(
            QStringLiteral("SELECT change FROM payments WHERE ticket_id = ? AND split_group = 'EQUAL:2'"),
            {second}))};
    EXPECT_EQ(euroPaid.change, Money::zero);

    // The long table by card, once the terminal has it whole.
    ASSERT_TRUE(waitUntil(
        [&] {
            return terminal.count(
                       QStringLiteral(
                           "SELECT COUNT(*) FROM ticket_items WHERE ticket_id = ? AND sent_at IS NOT NULL"),
                       {longTable}) == offlineLines;
        },
        replication));
    openCheckout(terminal, longTable);
    tap(QStringLiteral("method-CARD"));
    tap(QStringLiteral("payment-take"));
    receiptThenClose();
    EXPECT_EQ(due(longTable), Money::zero);

    // The caller's takeaway on his account, within its limit: the card shows him as the ticket's
    // customer already.
    openCheckout(terminal, takeaway);
    tap(QStringLiteral("method-ACCOUNT"));
    ASSERT_TRUE(waitUntil([&] {
        return !visibleText(&window, QStringLiteral("payment-customer-name")).isEmpty() &&
               findVisible(&window, QStringLiteral("payment-account-note"));
    }));
    findVisible<QLineEdit>(&window, QStringLiteral("payment-account-note"))
        ->insert(QStringLiteral("Paket servis"));
    tap(QStringLiteral("payment-take"));
    receiptThenClose();
    EXPECT_EQ(due(takeaway), Money::zero);
    EXPECT_EQ(terminal.count(QStringLiteral("SELECT COUNT(*) FROM account_transactions WHERE type = 'DEBIT' "
                                            "AND customer_id = ? AND description = 'Paket servis'"),
                             {*caller->customerId}),
              1);
    ASSERT_TRUE(branch.till.waitForClosed(m_receipts));

    // The platform delivers the online order; the main register's next pass settles its ticket.
    branch.onlineOrders.setStatus(QStringLiteral("online-1"), QStringLiteral("DELIVERED"));
    ASSERT_TRUE(waitUntil(
        [&] {
            awaitTask(hub.read(cloudServicesBootstrapProvider).onlineOrders()->refresh());
            return hub.count(
                       QStringLiteral(
                           "SELECT COUNT(*) FROM tickets WHERE id = ? AND status IN ('PAID', 'CLOSED')"),
                       {onlineTicket}) == 1;
        },
        replication));

    // 8. The main register closes the day with the counted cash.
    ASSERT_TRUE(waitUntil(
        [&] {
            return hub.count(QStringLiteral("SELECT COUNT(*) FROM payments")) ==
                       terminal.count(QStringLiteral("SELECT COUNT(*) FROM payments")) &&
                   hub.count(QStringLiteral(
                       "SELECT COUNT(*) FROM tickets WHERE status IN ('OPEN', 'BILL_REQUESTED')")) == 0;
        },
        replication));
    WorkPeriodRepository& days = hub.read(workPeriodRepositoryProvider);
    const CashDrawer drawer = awaitTask(days.loadDayData()).drawer;
    // The drawer holds the float and the cash taken in lira net of change; the euros apart.
    EXPECT_EQ(drawer.expected(), Money(openingCash.amountMinor() + firstPaid.applied.amountMinor() -
                                       euroPaid.change.amountMinor()));
    EXPECT_EQ(drawer.foreignCash, (ForeignAmounts{{QStringLiteral("EUR"), Money(euroCents)}}));
    // The manager counts the drawer and closes the day on the main register's panel.
    runDialog(closeDayDialog(&window, DayServices::from(hub.container()), awaitTask(days.loadDayData())));
    typeInto(QStringLiteral("counted-cash"),
             QString::number(double(drawer.expected().amountMinor()) / 100, 'f', 2));
    clickKey(&window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(dialogFinished());
    const std::optional<WorkPeriod> closed = awaitTask(hub.database().selectOne(
        hub.database().workPeriods(), QStringLiteral("WHERE closed_at IS NOT NULL")));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->zNo, std::optional<qint64>(1));
    const std::optional<ZReport> z = zReportOf(*closed);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->zNo, 1);
    EXPECT_EQ(z->cashValue(QStringLiteral("counted")), drawer.expected().amountMinor());
    EXPECT_EQ(z->cashValue(QStringLiteral("difference")), 0);
    for (const ResultRow& row : awaitTask(hub.database().query(QStringLiteral(
             "SELECT m.name, SUM(p.amount) FROM payments p JOIN payment_methods m ON m.id = p.method_id "
             "WHERE p.status = 'OK' GROUP BY m.id")))) {
        const auto shown =
            std::find_if(z->payments.begin(), z->payments.end(),
                         [&](const ZReport::Payment& p) { return p.name == row.at(0).toText(); });
        ASSERT_NE(shown, z->payments.end()) << row.at(0).toText().toStdString();
        EXPECT_EQ(shown->amount, row.at(1).toInteger()) << row.at(0).toText().toStdString();
    }

    // 9. One truth on three databases, each sound, nothing left to send, every job printed once.
    auto settled = [&](BranchDevice& device) {
        return device.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'PENDING'")) == 0;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            return settled(hub) && settled(terminal) && settled(waiter) &&
                   rowsOf(hub, hub.database().workPeriods()) ==
                       rowsOf(terminal, terminal.database().workPeriods()) &&
                   rowsOf(hub, hub.database().workPeriods()) ==
                       rowsOf(waiter, waiter.database().workPeriods());
        },
        replication));
    for (const TableDefinition* definition : hub.database().schema().tables()) {
        if (!definition->isReplicated())
            continue;
        const QStringList expected = rowsOf(hub, *definition);
        EXPECT_EQ(rowsOf(terminal, *definition).join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << definition->actualTableName().toStdString();
        EXPECT_EQ(rowsOf(waiter, *definition).join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << definition->actualTableName().toStdString();
    }
    for (BranchDevice* device : {&hub, &terminal, &waiter})
        EXPECT_EQ(device->value(QStringLiteral("PRAGMA integrity_check")).toText(), QStringLiteral("ok"));
    // The Z report printed on the bill printer as well.
    EXPECT_TRUE(waitUntil(
        [&] {
            return hub.count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE status <> 'DONE'")) == 0;
        },
        replication));
    EXPECT_EQ(hub.count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE kind = 'Z_REPORT'")), 1);
    for (const PrinterListener* printer : {&branch.grill, &branch.pastry, &branch.bar})
        EXPECT_EQ(printer->connectionCount(), printedJobs(*printer)) << printer->address().toStdString();
}
