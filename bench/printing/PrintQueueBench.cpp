// Prints jobs per second for 1 000 kitchen tickets and receipts stored in the print queue and
// worked by the print worker (render, encode, send over TCP to a printer on loopback), next to
// sending the same pre-rendered bytes over the same kind of connection, and their ratio.
#include "PrintBenchFixture.h"
#include "data/Connection.h"
#include "data/tables/AllTables.h"
#include "printing/EscPosEncoder.h"
#include "printing/KitchenRouting.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintPayloads.h"
#include "printing/PrintoutLayout.h"
#include "printing/TcpPrinterTransport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kitchenJobs = 500;
constexpr int receiptJobs = 500;
constexpr int rounds = 5;

// Sends each stream over a connection of its own, one after the other, as the worker does.
QCoro::Task<bool> sendAll(QList<QByteArray> streams, QString host, quint16 port)
{
    for (const QByteArray& stream : streams) {
        TcpPrinterTransport transport(host, port);
        co_await transport.send(stream);
    }
    co_return true;
}

// A priced ticket of six lines paid in cash.
TicketPrintData receiptTicket()
{
    TicketPrintData data;
    data.ticket.ticketNo = QStringLiteral("A-100");
    for (int i = 0; i < 6; ++i) {
        TicketItem item;
        item.id = QStringLiteral("i%1").arg(i);
        item.productId = QStringLiteral("p%1").arg(i);
        item.productNameSnapshot = QStringLiteral("Izgara köfte porsiyon %1").arg(i);
        item.quantity = 2000;
        data.items.append(item);
        data.modifierNames.insert(item.id, {QStringLiteral("Acılı"), QStringLiteral("Soğansız")});
        data.effectiveQuantity.insert(item.id, Quantity(2000));
        data.lineAmount.insert(item.id, Money(24000));
    }
    data.subtotal = Money(144000);
    data.vatByRate = {{1000, Money(13091)}};
    Payment payment;
    payment.methodId = QStringLiteral("cash");
    payment.amount = 144000;
    payment.change = 6000;
    data.payments = {payment};
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    PrintBenchFixture fixture;
    PrintingServices& services = fixture.services;
    AppDatabase& database = fixture.database;
    SyncWriteContext& writer = fixture.writer;
    const QString& printerId = fixture.printerId;
    services.renderer().setTicketLoader(
        [](QString) -> QCoro::Task<std::optional<TicketPrintData>> { co_return receiptTicket(); });
    const QString routeId = runTask(services.repository().saveRoute(
        {}, std::nullopt, QStringLiteral("Izgara"), 1, QStringList{printerId}));
    PaymentMethodsCompanion cash;
    cash.name = QStringLiteral("Nakit");
    cash.kind = QStringLiteral("CASH");
    runTask(writer.recordUpsert(database.paymentMethods(), cash, QStringLiteral("cash")));

    QList<KitchenItemPayload> lines;
    for (int i = 0; i < 6; ++i) {
        KitchenItemPayload line;
        line.productId = QStringLiteral("p%1").arg(i);
        line.name = QStringLiteral("Izgara köfte porsiyon %1").arg(i);
        line.quantity = 2000;
        line.modifiers = {QStringLiteral("Acılı")};
        line.note = QStringLiteral("iyi pişmiş");
        lines.append(line);
    }
    const QByteArray kitchenPayload =
        kitchenPayloadJson(KitchenTicketRef{QStringLiteral("A-100"), std::nullopt, QStringLiteral("TAKEAWAY"),
                                            std::nullopt, std::nullopt},
                           std::nullopt, KitchenEvent::orderCreated, lines, 1'700'000'000'000, std::nullopt);
    const auto enqueueAll = [&] {
        for (int i = 0; i < kitchenJobs; ++i)
            runTask(services.repository().enqueuePrintJob(PrintJobKind::kitchen, std::nullopt, std::nullopt,
                                                          routeId, kitchenPayload));
        for (int i = 0; i < receiptJobs; ++i)
            runTask(services.repository().enqueuePrintJob(PrintJobKind::receipt, printerId, std::nullopt,
                                                          std::nullopt,
                                                          ticketPrintPayload(QStringLiteral("t%1").arg(i))));
    };

    // Rounds alternate the two sides, so that a busy machine slows both alike; the best round
    // of each side counts.
    const TcpPrinterTransport raw = parseTcpAddress(fixture.printer.address());
    double bestQueue = 0;
    double bestRaw = 0;
    int printed = 0;
    for (int round = 0; round < rounds; ++round) {
        enqueueAll();
        // The same bytes, rendered and encoded beforehand, sent one connection per job.
        const QList<PrintJob> pending =
            runTask(services.repository().jobsWithStatus(PrintJobStatus::pending));
        QList<QByteArray> streams;
        for (const PrintJob& job : pending) {
            const RenderOutcome outcome = runTask(services.renderer().renderJob(job));
            const RenderedJob& rendered = std::get<RenderedJob>(outcome);
            streams.append(encodePrintout(rendered.printout, printOptionsFor(rendered.printer)));
        }
        QElapsedTimer timer;
        timer.start();
        runTask(sendAll(streams, raw.host(), raw.port()));
        bestRaw = std::max(bestRaw, streams.size() / (timer.nsecsElapsed() / 1e9));

        // Through the queue: render, encode, send and record every job.
        timer.restart();
        const int processed = runTask([](PrintQueueRunner& runner) -> QCoro::Task<int> {
            const int handedOut = co_await runner.drain();
            co_await runner.idle();
            co_return handedOut;
        }(services.runner()));
        bestQueue = std::max(bestQueue, processed / (timer.nsecsElapsed() / 1e9));
        printed += processed;
    }
    const int done = int(runTask(services.repository().jobsWithStatus(PrintJobStatus::done)).size());
    std::printf("jobs: %d kitchen tickets and receipts a round, %d rounds, %d printed (%d done)\n",
                kitchenJobs + receiptJobs, rounds, printed, done);
    std::printf("queue and worker:   %8.0f jobs/s\n", bestQueue);
    std::printf("pre-rendered bytes: %8.0f jobs/s\n", bestRaw);
    std::printf("ratio: %.0f %% (goal: at least 50 %%)\n", 100.0 * bestQueue / bestRaw);
    return done == rounds * (kitchenJobs + receiptJobs) ? 0 : 1;
}
