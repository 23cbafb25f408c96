// A kitchen send of 20 lines from the ticket service to the bytes arriving at a printer on
// loopback, through the running print worker (commit, wake, render, encode, send), next to
// rendering and sending the same job's bytes alone, and their ratio.
#include "../support/BenchGoals.h"
#include "../support/ProcessHeap.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AllTables.h"
#include "pos/TicketService.h"
#include "printing/EscPosEncoder.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingServices.h"
#include "printing/PrintoutLayout.h"
#include "printing/TcpPrinterTransport.h"
#include "sync/SyncWriteContext.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr int linesPerSend = 20;
constexpr int rounds = 30;

template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* result, QEventLoop* loop)
{
    result->emplace(co_await std::move(task));
    loop->quit();
}

template <typename T> T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto driver = drive(std::move(task), &result, &loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

template <typename T> T require(Result<T> result)
{
    if (!result.ok())
        throw std::runtime_error(result.error().turkish.toStdString());
    return std::move(result).value();
}

// A printer on loopback that counts the streams it has received in full.
class Sink : public QObject
{
public:
    Sink()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    ++m_streams;
                    socket->deleteLater();
                    if (m_waiting)
                        m_waiting->quit();
                });
            }
        });
    }
    [[nodiscard]] QString address() const
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
    }
    void waitFor(int streams)
    {
        QEventLoop loop;
        m_waiting = &loop;
        while (m_streams < streams)
            loop.exec();
        m_waiting = nullptr;
    }

private:
    QTcpServer m_server;
    int m_streams = 0;
    QEventLoop* m_waiting = nullptr;
};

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
    QTemporaryDir dir;
    AppDatabase database(dir.path());
    SyncWriteContext writer(database, DeviceIdentity{QStringLiteral("device"), QStringLiteral("branch")},
                            OutboxTarget::cloud);
    PrintingServices services(database, writer, SystemClock::shared());
    TicketService tickets(database, writer);
    Sink sink;

    PrintersCompanion printer;
    printer.name = QStringLiteral("Mutfak");
    printer.connection = QStringLiteral("TCP");
    printer.address = sink.address();
    const QString printerId = run(services.repository().savePrinter(printer));
    CategoriesCompanion category;
    category.name = QStringLiteral("Izgara");
    const QString categoryId = run(writer.recordUpsert(database.categories(), category));
    run(services.repository().saveRoute({categoryId}, std::nullopt, QStringLiteral("Izgara"), 1,
                                        QStringList{printerId}));
    QList<Product> products;
    for (int i = 0; i < linesPerSend; ++i) {
        ProductsCompanion product;
        product.categoryId = categoryId;
        product.name = QStringLiteral("Izgara köfte porsiyon %1").arg(i);
        product.basePrice = 12000;
        const QString id = run(writer.recordUpsert(database.products(), product));
        products.append(*run(database.selectOne(database.products(), QStringLiteral("WHERE id = ?"), {id})));
    }
    run([](PrintQueueRunner& runner) -> QCoro::Task<bool> {
        co_await runner.start();
        co_return true;
    }(services.runner()));

    qint64 bestSend = std::numeric_limits<qint64>::max();
    qint64 bestAlone = std::numeric_limits<qint64>::max();
    int streams = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString ticket = require(run(tickets.openTicket(TicketType::takeaway, std::nullopt)));
        for (const Product& product : products)
            require(run(tickets.addCartItem(std::nullopt, product, ticket, std::nullopt)));

        QElapsedTimer timer;
        timer.start();
        require(run(tickets.sendToKitchen(ticket, std::nullopt)));
        sink.waitFor(++streams);
        bestSend = std::min(bestSend, timer.nsecsElapsed());

        // The job just printed, rendered and sent again on its own. The worker marks it done once
        // the printer has taken its bytes, which may be a moment after they arrived.
        QList<PrintJob> done;
        for (int tries = 0; done.size() <= round && tries < 1000; ++tries)
            done = run(services.repository().jobsWithStatus(PrintJobStatus::done));
        if (done.isEmpty()) {
            std::fprintf(stderr, "the kitchen job was never marked done\n");
            return 1;
        }
        const PrintJob job =
            *std::max_element(done.begin(), done.end(),
                              [](const PrintJob& a, const PrintJob& b) { return a.createdAt < b.createdAt; });
        timer.restart();
        run(renderAndSend(services, job));
        sink.waitFor(++streams);
        bestAlone = std::min(bestAlone, timer.nsecsElapsed());
    }
    std::printf("kitchen send of %d lines to the printer: %8.2f ms (best of %d)\n", linesPerSend,
                bestSend / 1e6, rounds);
    std::printf("rendering and sending alone:          %8.2f ms\n", bestAlone / 1e6);
    std::printf("ratio: %.2f\n", double(bestSend) / double(bestAlone));
    reportResult(benchGoals::kitchenSend, bestSend / 1e6, bestAlone / 1e6, "ms");
    services.runner().stop();
    database.closeAndWait();
    return 0;
}
