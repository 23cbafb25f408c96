// The print queue as the program runs it: started by the shell on a device that prints, woken by
// the ticket service's kitchen sends, printing to network printers on loopback and to a queue of
// the tests' own CUPS scheduler, and telling the shell about jobs that did not print.
#include "core/config/TokenStore.h"
#include "data/ValueMap.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/TicketService.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrinterListener.h"
#include "printing/PrivateCupsServer.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ShellEvents.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "support/SeededScope.h"
#include "sync/SyncWriteContext.h"

#include <QSignalSpy>

namespace {

// What a printed job starts with; the tests compare it with the raw bytes a listener received.
const QByteArray initialise = QByteArray::fromHex("1b40");
const QByteArray fullCut = QByteArray::fromHex("1d564200");

// Runs the container's own printing services, write context and queue starter over one seeded
// database. The accessors read from the same scope, so a printer or product added through one
// helper is seen by the queue under test. The queue stays off until a test calls startQueue(),
// which leaves room to set up printers and the device mode first.
class PrintQueueLiveTest : public ::testing::Test
{
protected:
    PrintingServices& printing() { return scope.container().read(printingServicesProvider); }
    PrintQueueRunner& runner() { return printing().runner(); }
    SyncWriteContext& writer() { return scope.container().read(writeContextProvider); }
    void startQueue() { scope.container().read(printQueueStarterProvider).start(); }

    // Returns the new printer's id. The address depends on the connection: a host, with or without
    // a port, for TCP, and the name of a spooler queue for USB.
    QString addPrinter(const QString& name, const QString& connection, const QString& address)
    {
        PrintersCompanion printer;
        printer.name = name;
        printer.connection = connection;
        printer.address = address;
        return awaitTask(printing().repository().savePrinter(printer));
    }
    // A category whose products go to `printerId`.
    QString routedCategory(const QString& name, const QString& printerId)
    {
        // The category is written first because the route refers to it by id.
        const QString category =
            awaitTask(writer().recordUpsert(scope.database().categories(), {{QStringLiteral("name"), name}}));
        awaitTask(
            printing().repository().saveRoute({category}, std::nullopt, name, 1, QStringList{printerId}));
        return category;
    }
    Product addProduct(const QString& name, const QString& categoryId)
    {
        // The upsert gives back only an id, while the cart needs the whole product, so the row is
        // read again.
        const QString id = awaitTask(
            writer().recordUpsert(scope.database().products(), {{QStringLiteral("category_id"), categoryId},
                                                                {QStringLiteral("name"), name},
                                                                {QStringLiteral("base_price"), 12000}}));
        return *awaitTask(
            scope.database().selectOne(scope.database().products(), QStringLiteral("WHERE id = ?"), {id}));
    }
    // For ids of stored jobs only: the result is dereferenced without a check.
    QString jobStatus(const QString& id) { return awaitTask(printing().repository().jobById(id))->status; }

    // Built anew for each test, so no printers, jobs or device mode carry over.
    SeededScope scope;
};

} // namespace

TEST_F(PrintQueueLiveTest, AKitchenSendReachesEachRoutesPrinterAndTheBillComesOutOfTheSpoolerPrinter)
{
    PrinterListener grill;
    PrinterListener bar;
    PrinterListener till;
    PrivateCupsServer cups;
    // The spooler passes what it gets in the queue "kasa" on to the till listener's port, so the
    // bytes of a USB printer can be read like those of a network one.
    ASSERT_TRUE(cups.isRunning() && cups.addRawQueue(QStringLiteral("kasa"), till.port()));
    const Product kofte = addProduct(
        QStringLiteral("Köfte"),
        routedCategory(QStringLiteral("Izgara"),
                       addPrinter(QStringLiteral("Izgara"), QStringLiteral("TCP"), grill.address())));
    const Product ayran =
        addProduct(QStringLiteral("Ayran"),
                   routedCategory(QStringLiteral("Bar"),
                                  addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"), bar.address())));
    const QString tillPrinter =
        addPrinter(QStringLiteral("Kasa"), QStringLiteral("USB"), QStringLiteral("kasa"));
    startQueue();
    ASSERT_TRUE(runner().isStarted());

    // A service of the test's own, not the container's, but over the same database and write
    // context as the queue.
    TicketService tickets(scope.database(), writer());
    const QString waiter = scope.user(QStringLiteral("Mehmet Garson")).id;
    const Result<QString> ticket = awaitTask(tickets.openTicket(TicketType::takeaway, waiter));
    ASSERT_TRUE(ticket.ok());
    ASSERT_TRUE(awaitTask(tickets.addCartItem(std::nullopt, kofte, *ticket, waiter)).ok());
    ASSERT_TRUE(awaitTask(tickets.addCartItem(std::nullopt, ayran, *ticket, waiter)).ok());
    ASSERT_TRUE(awaitTask(tickets.sendToKitchen(*ticket, waiter)).ok());

    // The commit of the send wakes the queue: no tick is waited for.
    ASSERT_TRUE(grill.waitForClosed(1));
    ASSERT_TRUE(bar.waitForClosed(1));
    // Both listeners have seen a connection close by now, so each has a first job to look at.
    for (const PrinterListener* printer : {&grill, &bar}) {
        const QByteArray& bytes = printer->received().front();
        EXPECT_TRUE(bytes.startsWith(initialise + QByteArray::fromHex("1b740d")))
            << bytes.toHex().toStdString();
        EXPECT_TRUE(bytes.endsWith(fullCut));
    }
    // The ö is expected as the single byte 0x94, not as UTF-8. The literal is split because the f
    // after it is a hex digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(grill.received().front().contains("K\x94"
                                                  "fte"));
    EXPECT_FALSE(grill.received().front().contains("Ayran"));
    EXPECT_TRUE(bar.received().front().contains("Ayran"));
    // One connection and no Ayran in it: the send was divided by route, and the grill got its own
    // part once.
    EXPECT_EQ(grill.connectionCount(), 1);

    const QByteArray payload = QStringLiteral(R"({"ticketId":"%1"})").arg(*ticket).toUtf8();
    const Result<QString> bill = awaitTask(printing().requestPrint(PrintJobKind::bill, payload, tillPrinter));
    ASSERT_TRUE(bill.ok());
    ASSERT_TRUE(till.waitForClosed(1));
    EXPECT_TRUE(till.received().front().startsWith(initialise));
    EXPECT_TRUE(till.received().front().contains("Ayran"));
    // Polled separately, because the bytes reaching the listener do not yet mean that the job's
    // new status is stored.
    ASSERT_TRUE(waitUntil([&] { return jobStatus(*bill) == PrintJobStatus::done; }));
}

TEST_F(PrintQueueLiveTest, APairedDeviceLeavesItsJobsToTheMainRegisterAndTheMainRegisterPrintsThem)
{
    PrinterListener printer;
    const QString printerId = addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"), printer.address());
    DeviceSettingsNotifier& device = scope.container().read(deviceSettingsProvider);
    // The token is stored before the mode changes, so the device already holds its pairing when it
    // becomes a terminal.
    awaitTask(scope.container()
                  .read(tokenStoreProvider)
                  .writeToken(QString::fromLatin1(TokenStore::hubToken), QStringLiteral("token")));
    device.setDeviceMode(DeviceMode::terminal);
    startQueue();
    // Starting the queue on a terminal leaves the worker off, yet jobs can still be added and stay
    // pending.
    EXPECT_FALSE(runner().isStarted());
    const QString waiting = awaitTask(printing().enqueuePrintJob(PrintJobKind::test, "{}", printerId));
    EXPECT_EQ(jobStatus(waiting), PrintJobStatus::pending);

    // Made the main register: the worker starts and prints what waited.
    device.setDeviceMode(DeviceMode::hub);
    // Checked without waiting: the worker follows the mode within the setDeviceMode() call, and
    // the same holds for the stop below.
    EXPECT_TRUE(runner().isStarted());
    ASSERT_TRUE(printer.waitForClosed(1));
    ASSERT_TRUE(waitUntil([&] { return jobStatus(waiting) == PrintJobStatus::done; }));

    // A waiter device again: nothing more is printed here.
    device.setDeviceMode(DeviceMode::waiter);
    EXPECT_FALSE(runner().isStarted());
}

TEST_F(PrintQueueLiveTest, AFailedOrSkippedPrintIsToldToTheShell)
{
    // Watches from before the queue starts, so that no notice is missed.
    QSignalSpy notices(&scope.container().read(shellEventsProvider), &ShellEvents::printFailed);
    const QString inactive =
        addPrinter(QStringLiteral("Pasif"), QStringLiteral("TCP"), QStringLiteral("127.0.0.1"));
    PrintersCompanion off;
    // Only the active flag is set and the existing id is passed, so this updates the printer and
    // keeps its name, which the notice shows later.
    off.isActive = false;
    awaitTask(printing().repository().savePrinter(off, inactive));
    // Nothing listens on that port, so connecting to it is refused.
    const QString refusing = addPrinter(QStringLiteral("Kapalı"), QStringLiteral("TCP"),
                                        QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    startQueue();

    // A bill for a printer switched off after it was asked for, and a printer that refuses.
    awaitTask(printing().enqueuePrintJob(PrintJobKind::bill, R"({"ticketId":"t"})", inactive));
    ASSERT_TRUE(notices.wait(10000));
    // Added only after the first notice has come, which fixes the order: "Pasif" is notice 0 and
    // "Kapalı" notice 1.
    awaitTask(printing().enqueuePrintJob(PrintJobKind::test, "{}", refusing));
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("Pasif"));
    EXPECT_EQ(notices.at(1).at(0).toString(), QStringLiteral("Kapalı"));
}
