// A kitchen send of 20 lines from the ticket service to the bytes arriving at a printer on
// loopback, through the running print worker (commit, hand-over, render, encode, send), next to
// rendering and sending the same job's bytes alone, and their ratio.
#include "../support/BenchGoals.h"
#include "../support/ProcessHeap.h"
#include "PrintBenchFixture.h"
#include "core/enums/EnumCodes.h"
#include "core/enums/KitchenStatus.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AllTables.h"
#include "pos/KitchenPayloads.h"
#include "pos/TicketEventType.h"
#include "pos/TicketService.h"
#include "printing/EscPosEncoder.h"
#include "printing/KitchenRouting.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintoutLayout.h"
#include "printing/TcpPrinterTransport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr int linesPerSend = 20;
constexpr int rounds = 30;

template <typename T> T require(Result<T> result)
{
    if (!result.ok())
        throw std::runtime_error(result.error().turkish.toStdString());
    return std::move(result).value();
}

// The rows a send writes, as bare as the program's write path allows: the 20 lines marked sent,
// the kitchen job and the ticket's event, in one transaction through the database worker. No
// snapshot, pricing or hand-over: what is left of a send once the ticket service's own work is
// gone (the floor of the send's transaction).
bool writeSendRowsAlone(AppDatabase& database, SyncWriteContext& writer, const TicketSnapshot& snapshot)
{
    QList<KitchenItemPayload> items;
    for (const TicketItem& line : snapshot.items)
        items.append(kitchenItemPayload(snapshot, line, Quantity(line.quantity)));
    const KitchenTicketRef ref = KitchenTicketRef::of(snapshot.ticket);
    const QString ticketId = snapshot.ticket.id;
    return runTask(database.transaction([&](Connection& connection) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const TicketItem& line : snapshot.items) {
            TicketItemsCompanion changes;
            changes.kitchenStatus = enumCode(KitchenStatus::sent);
            changes.sentAt = now;
            writer.recordUpsert(connection, database.ticketItems(), changes, line.id);
        }
        // Stored as skipped, so that no pass prints them.
        storeKitchenJobs(connection, database, ref, KitchenEvent::orderCreated, items, now, std::nullopt,
                         PrintJobStatus::skipped);
        TicketEventsCompanion event;
        event.ticketId = ticketId;
        event.type = enumCode(TicketEventType::sentToKitchen);
        event.payloadJson = QStringLiteral("{\"count\":%1}").arg(snapshot.items.size());
        writer.recordUpsert(connection, database.ticketEvents(), event);
        return true;
    }));
}

QCoro::Task<bool> renderAndSend(PrintingServices& services, PrintJob job)
{
    const RenderOutcome outcome = co_await services.renderer().renderJob(job);
    const RenderedJob& rendered = std::get<RenderedJob>(outcome);
    const QByteArray bytes = encodePrintout(rendered.printout, printOptionsFor(rendered.printer));
    const TcpPrinterTransport address = parseTcpAddress(rendered.printer.address);
    TcpPrinterTransport transport(address.host(), address.port());
    co_await transport.send(bytes);
    co_return true;
}

} // namespace

int main(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    QCoreApplication application(argc, argv);
    PrintBenchFixture fixture;
    PrintingServices& services = fixture.services;
    AppDatabase& database = fixture.database;
    SyncWriteContext& writer = fixture.writer;
    LoopbackPrinter& sink = fixture.printer;
    const QString& printerId = fixture.printerId;
    TicketService tickets(database, writer);
    tickets.printKitchenJobsWith(&services.runner());
    CategoriesCompanion category;
    category.name = QStringLiteral("Izgara");
    const QString categoryId = runTask(writer.recordUpsert(database.categories(), category));
    runTask(services.repository().saveRoute({categoryId}, std::nullopt, QStringLiteral("Izgara"), 1,
                                            QStringList{printerId}));
    QList<Product> products;
    for (int i = 0; i < linesPerSend; ++i) {
        ProductsCompanion product;
        product.categoryId = categoryId;
        product.name = QStringLiteral("Izgara köfte porsiyon %1").arg(i);
        product.basePrice = 12000;
        const QString id = runTask(writer.recordUpsert(database.products(), product));
        products.append(
            *runTask(database.selectOne(database.products(), QStringLiteral("WHERE id = ?"), {id})));
    }
    runTask([](PrintQueueRunner& runner) -> QCoro::Task<bool> {
        co_await runner.start();
        co_return true;
    }(services.runner()));

    // Each round sends one ticket as the program does (its jobs handed to the worker at the
    // commit) and, for comparison, one through the queue alone (stored PENDING, printed by the
    // pass the commit wakes), then renders and sends the last job again on its own.
    struct Best
    {
        qint64 send = std::numeric_limits<qint64>::max();
        qint64 commit = std::numeric_limits<qint64>::max();
    };
    Best handedOver;
    Best throughQueue;
    qint64 bestAlone = std::numeric_limits<qint64>::max();
    qint64 bestWritesAlone = std::numeric_limits<qint64>::max();
    int streams = 0;
    int printed = 0;
    for (int round = 0; round < rounds; ++round) {
        for (Best* best : {&throughQueue, &handedOver}) {
            tickets.printKitchenJobsWith(best == &handedOver ? &services.runner() : nullptr);
            const QString ticket = require(runTask(tickets.openTicket(TicketType::takeaway, std::nullopt)));
            for (const Product& product : products)
                require(runTask(tickets.addCartItem(std::nullopt, product, ticket, std::nullopt)));

            QElapsedTimer timer;
            timer.start();
            require(runTask(tickets.sendToKitchen(ticket, std::nullopt)));
            const qint64 committed = timer.nsecsElapsed();
            sink.waitFor(++streams);
            best->send = std::min(best->send, timer.nsecsElapsed());
            best->commit = std::min(best->commit, committed);
            // Its status is written once the worker is idle.
            runTask([](PrintQueueRunner& runner) -> QCoro::Task<bool> {
                co_await runner.idle();
                co_return true;
            }(services.runner()));
            ++printed;
        }

        // Every job printed once, the last one rendered and sent again on its own.
        const QList<PrintJob> done = runTask(services.repository().jobsWithStatus(PrintJobStatus::done));
        if (done.size() != printed) {
            std::fprintf(stderr, "round %d: %lld jobs printed, expected %d\n", round, qlonglong(done.size()),
                         printed);
            return 1;
        }
        const PrintJob job = done.last(); // oldest first
        QElapsedTimer timer;
        timer.start();
        runTask(renderAndSend(services, job));
        sink.waitFor(++streams);
        bestAlone = std::min(bestAlone, timer.nsecsElapsed());

        // The floor's writes, on a ticket of the same 20 lines not yet sent.
        tickets.printKitchenJobsWith(nullptr);
        const QString floorTicket = require(runTask(tickets.openTicket(TicketType::takeaway, std::nullopt)));
        for (const Product& product : products)
            require(runTask(tickets.addCartItem(std::nullopt, product, floorTicket, std::nullopt)));
        const TicketSnapshot snapshot = *runTask(tickets.loadTicketSnapshot(floorTicket));
        timer.restart();
        writeSendRowsAlone(database, writer, snapshot);
        bestWritesAlone = std::min(bestWritesAlone, timer.nsecsElapsed());
    }
    std::printf("kitchen send of %d lines to the printer: %8.2f ms (best of %d)\n", linesPerSend,
                handedOver.send / 1e6, rounds);
    std::printf("  of which the send's transaction:    %8.2f ms\n", handedOver.commit / 1e6);
    std::printf("the same through the queue's pass:     %8.2f ms (transaction %.2f ms)\n",
                throughQueue.send / 1e6, throughQueue.commit / 1e6);
    std::printf("rendering and sending alone:          %8.2f ms\n", bestAlone / 1e6);
    std::printf("ratio: %.2f (through the queue's pass %.2f)\n", double(handedOver.send) / double(bestAlone),
                double(throughQueue.send) / double(bestAlone));
    const qint64 floor = bestWritesAlone + bestAlone;
    std::printf("the send's rows written alone:        %8.2f ms (floor with rendering and sending: %.2f ms, "
                "ratio to it %.2f)\n",
                bestWritesAlone / 1e6, floor / 1e6, double(handedOver.send) / double(floor));
    reportResult(benchGoals::kitchenSend, handedOver.send / 1e6, bestAlone / 1e6, "ms");
    constexpr BenchGoal kitchenFloor{
        "kitchen_send_bench", "kitchen send vs its floor (its rows written alone + rendering and sending)",
        BenchGoal::none, 0, false};
    reportResult(kitchenFloor, handedOver.send / 1e6, floor / 1e6, "ms");
    services.runner().stop();
    return 0;
}
