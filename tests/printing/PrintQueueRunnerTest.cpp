/*
 * Runs the print queue from stored job to printer and checks the job's status, its attempts, the
 * failure notices and the bytes received. Jobs go into a test database; a pass takes those that
 * are due, renders them and hands the sends to a lane per printer, which records the result. Local
 * listeners play working, jammed and dead printers, and a settable clock makes retries due without
 * waiting. A started worker reacts to new jobs by itself, and jobs can also be handed to it
 * directly after a commit, guarded by a claim taken beforehand. Tests that do not start the worker
 * run their passes by hand.
 */
#include "printing/PrintQueueRunner.h"

#include "PrinterListener.h"
#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "printing/EscPosEncoder.h"
#include "printing/KitchenRouting.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintingServices.h"
#include "printing/TcpPrinterTransport.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <future>

using namespace std::chrono_literals;

class PrintQueueRunnerTest : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        // The base must go first: it creates the database, the writer and the clock that the
        // services below are built from.
        PrintingDbFixture::SetUp();
        // The real transports, with a short time limit so that a jammed printer fails quickly.
        m_services = std::make_unique<PrintingServices>(
            *m_database, *m_writer, m_clock, [this](const Printer& printer) {
                // TCP printers get a transport with the test's own time limit; other connections
                // use the normal choice. The limit is read through `this` when a transport is
                // made, so a test can still change it in its first lines.
                if (printer.connection == QLatin1String("TCP")) {
                    const TcpPrinterTransport parsed = parseTcpAddress(printer.address);
                    return std::unique_ptr<PrinterTransport>(
                        std::make_unique<TcpPrinterTransport>(parsed.host(), parsed.port(), m_tcpTimeout));
                }
                return transportForPrinter(printer.address, printer.connection);
            });
        // Watches the runner, so the services must exist first. The signal's first argument is the
        // name shown to the staff.
        m_failures = std::make_unique<QSignalSpy>(&runner(), &PrintQueueRunner::printFailed);
    }

    PrintQueueRunner& runner() { return m_services->runner(); }
    QString enqueue(const QString& kind, const std::optional<QString>& printerId, QByteArray payload = "{}")
    {
        return awaitTask(m_services->enqueuePrintJob(kind, payload, printerId));
    }
    // The id must belong to a stored job, because the optional is dereferenced unchecked. The row
    // is read again on each call, so repeated calls show progress.
    PrintJob job(const QString& id) { return *awaitTask(m_repository->jobById(id)); }
    // One pass and the sends it handed to the printers' lanes.
    int drain()
    {
        // The pass returns once the jobs are handed to the lanes, so its count says nothing about
        // success. Without waiting for the lanes as well, a test could read a status before the
        // send has ended.
        const int processed = awaitTask(runner().drain());
        awaitTask(runner().idle());
        return processed;
    }
    QStringList failures()
    {
        QStringList names;
        for (const QList<QVariant>& signal : *m_failures)
            names.append(signal.at(0).toString());
        return names;
    }

    // A grill product routed to `printer`, as a kitchen line.
    KitchenItemPayload routedGrillItem(const PrinterListener& printer)
    {
        // Builds the whole chain that routing follows: the product belongs to a category, the
        // category to a route, and the route to a printer at the listener's address.
        const QString route =
            addRoute(QStringLiteral("Izgara"),
                     addPrinter(QStringLiteral("Ocak"), QStringLiteral("TCP"), printer.address()));
        KitchenItemPayload kofte;
        kofte.productId = addProduct(QStringLiteral("Köfte"), addCategory(QStringLiteral("Grill"), route));
        kofte.name = QStringLiteral("Köfte");
        return kofte;
    }
    // The kitchen jobs of `item` as a ticket transaction that hands them over stores them.
    QList<PrintJob> commitHandedOverJobs(const KitchenItemPayload& item)
    {
        // The pointer and the time are taken here, because the lambda below runs on the database's
        // worker and should not reach into the fixture.
        const AppDatabase* database = m_database.get();
        const qint64 sentAt = m_clock->nowMs();
        return awaitTask(m_database->transaction([database, item, sentAt](Connection& connection) {
            // The jobs are stored as PRINTING from the start, which keeps a queue pass from taking
            // them between the commit and the hand-over.
            return storeKitchenJobs(
                connection, *database,
                KitchenTicketRef{"7", std::nullopt, "TAKEAWAY", std::nullopt, std::nullopt},
                KitchenEvent::orderCreated, {item}, sentAt, std::nullopt, PrintJobStatus::printing);
        }));
    }

    // Short, so that a jammed printer fails quickly.
    std::chrono::milliseconds m_tcpTimeout = 300ms;
    std::unique_ptr<PrintingServices> m_services;
    // Declared after the services, so it is destroyed before the runner it watches.
    std::unique_ptr<QSignalSpy> m_failures;
};

TEST_F(PrintQueueRunnerTest, AJobIsPrintedCopiesTimesOnItsRoutePrinter)
{
    PrinterListener printer;
    // The narrow paper and the two copies come from the printer and from the route, and the job
    // itself carries neither.
    const QString printerId =
        addPrinter(QStringLiteral("Kitchen"), QStringLiteral("TCP"), printer.address(), 58);
    const QString route = addRoute(QStringLiteral("Izgara"), printerId, 2);
    const QString product = addProduct(QStringLiteral("Köfte"), addCategory(QStringLiteral("Grill"), route));
    KitchenItemPayload line;
    line.productId = product;
    line.name = QStringLiteral("Köfte");
    line.quantity = 2000;
    const AppDatabase* database = m_database.get();
    // Storing inside a transaction is how an order does it: the job appears in the queue together
    // with the order or not at all.
    const QStringList ids = awaitTask(m_database->transaction([=](Connection& connection) {
        return enqueueKitchenJobs(connection, *database,
                                  KitchenTicketRef{"7", std::nullopt, "TAKEAWAY", std::nullopt, std::nullopt},
                                  KitchenEvent::orderCreated, {line}, 1'700'000'000'000, std::nullopt);
    }));

    // One job counts once however many copies it prints.
    EXPECT_EQ(drain(), 1);
    // Each copy uses a connection of its own, and both must be closed before the received bytes
    // are complete enough to compare.
    ASSERT_TRUE(printer.waitForClosed(2));
    ASSERT_EQ(printer.received().size(), 2);
    EXPECT_EQ(printer.received()[0], printer.received()[1]);
    const QByteArray& stream = printer.received()[0];
    // The beginning and the end are compared as raw bytes, and the text between them by samples,
    // so a change in layout does not break the test.
    EXPECT_TRUE(stream.startsWith(QByteArray::fromHex("1b401b740d")));
    EXPECT_TRUE(stream.endsWith(QByteArray::fromHex("1b64041d564200")));
    EXPECT_TRUE(stream.contains("IZGARA"));
    // The literal is split because a hex escape takes in all hex digits that follow: joined, the f
    // of "fte" would become part of the number.
    EXPECT_TRUE(stream.contains("K\x94"
                                "fte")); // ö in code page 857
    const PrintJob printed = job(ids.front());
    EXPECT_EQ(printed.status, PrintJobStatus::done);
    // Attempts count tries of the job, not copies, and one try sent both.
    EXPECT_EQ(printed.attempts, 1);
    EXPECT_EQ(printed.lastError, std::nullopt);
    EXPECT_TRUE(failures().isEmpty());
}

TEST_F(PrintQueueRunnerTest, ARefusingPrinterIsRetriedOnTheScheduleAndGivenUpAfterFiveAttempts)
{
    // Nothing listens on this port, so each connection is refused at once and the test does not
    // wait for time limits.
    const quint16 port = closedPort();
    const QString printerId =
        addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"), QStringLiteral("127.0.0.1:%1").arg(port));
    const qint64 queuedAt = m_clock->nowMs();
    const QString id = enqueue(PrintJobKind::test, printerId);

    QList<qint64> attemptTimes;
    qint64 attempts = 0;
    // Moves the clock a second at a time and runs a pass at each step. An attempt made too early
    // or too late would be recorded at a different second.
    for (int second = 0; second <= 120; ++second) {
        m_clock->set(queuedAt + second * 1000);
        drain();
        const PrintJob current = job(id);
        // Most passes find the job not yet due and leave its count alone, so a change marks the
        // second in which a send was tried.
        if (current.attempts != attempts) {
            attempts = current.attempts;
            attemptTimes.append(second);
        }
    }
    // The delays double: 5, 10, 20 and 40 seconds after the failure before. A next delay of 80
    // would end beyond this loop, so the FAILED status below is what shows that there is no sixth
    // try.
    EXPECT_EQ(attemptTimes, (QList<qint64>{0, 5, 15, 35, 75}));
    const PrintJob given = job(id);
    EXPECT_EQ(given.status, PrintJobStatus::failed);
    EXPECT_EQ(given.attempts, 5);
    EXPECT_EQ(given.lastError, QStringLiteral("127.0.0.1:%1 adresindeki yazıcıya gönderilemedi").arg(port));
    // One notice for the first failure and one when the job is given up.
    EXPECT_EQ(failures(), (QStringList{"Bar", "Bar"}));
}

TEST_F(PrintQueueRunnerTest, AJobWaitingForItsRetryHoldsBackNoYoungerJobAndARetryThatWorksClearsTheError)
{
    PrinterListener printer;
    const QString broken = addPrinter(QStringLiteral("Broken"), QStringLiteral("TCP"),
                                      QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    const QString working = addPrinter(QStringLiteral("Working"), QStringLiteral("TCP"), printer.address());
    const QString first = enqueue(PrintJobKind::test, broken);
    // A failed send still counts as a processed job. It goes back to PENDING with a time before
    // which no pass takes it.
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(job(first).status, PrintJobStatus::pending);

    // One second is less than the first retry delay of 5, so the older job is still waiting when
    // the younger one arrives.
    m_clock->advance(1000);
    const QString second = enqueue(PrintJobKind::test, working);
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(job(second).status, PrintJobStatus::done);
    // Still one attempt: the pass went by the waiting job without trying it.
    EXPECT_EQ(job(first).attempts, 1);

    // The printer is fixed: the retry prints and clears the error.
    upsert(m_database->printers(), {{QStringLiteral("address"), printer.address()}}, broken);
    // Six seconds have now passed since the failure, so the retry is due. The address was changed
    // after the job was stored, which shows that the printer is read again for each attempt.
    m_clock->advance(5000);
    EXPECT_EQ(drain(), 1);
    const PrintJob retried = job(first);
    EXPECT_EQ(retried.status, PrintJobStatus::done);
    EXPECT_EQ(retried.attempts, 2);
    EXPECT_EQ(retried.lastError, std::nullopt);
    // Two connections in all: the younger job and the repaired one.
    EXPECT_TRUE(printer.waitForClosed(2));
}

TEST_F(PrintQueueRunnerTest, AJammedPrinterFailsItsJobAndTheNextJobStillPrints)
{
    // This printer takes the connection but leaves the data unread, unlike the closed port used
    // above, so the failure comes during the send.
    PrinterListener jammed(QHostAddress::LocalHost, false);
    PrinterListener printer;
    const QString stuck = addPrinter(QStringLiteral("Stuck"), QStringLiteral("TCP"), jammed.address());
    const QString fine = addPrinter(QStringLiteral("Fine"), QStringLiteral("TCP"), printer.address());
    // Kitchen tickets carrying a hundred tall logos: a stream far larger than the socket buffers.
    QImage logo(10, 800, QImage::Format_RGB32);
    logo.fill(Qt::black);
    // A short ticket would fit into the socket buffers and seem to be sent even though nobody
    // reads it, so the design is filled with images.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::kitchen);
    for (int i = 0; i < 100; ++i)
        settings.blocks.append(TemplateImageBlock(QString::fromLatin1(png.toBase64()), 100));
    // The design has to be saved before the job is rendered, since the images reach the stream
    // through the template.
    awaitTask(m_services->templates().saveTemplate(PrintJobKind::kitchen, settings));

    const QString a = enqueue(PrintJobKind::kitchen, stuck, R"({"items":[]})");
    const QString b = enqueue(PrintJobKind::test, fine);
    // Both jobs are taken in the same pass, and waiting for the lanes includes the jammed
    // printer's time limit of 300 ms.
    EXPECT_EQ(drain(), 2);
    // A time-out is treated like a refused connection: one attempt is used and the job waits for
    // its retry.
    EXPECT_EQ(job(a).status, PrintJobStatus::pending);
    EXPECT_EQ(job(a).attempts, 1);
    EXPECT_EQ(job(b).status, PrintJobStatus::done);
    EXPECT_TRUE(printer.waitForClosed(1));
    EXPECT_EQ(failures(), QStringList{"Stuck"});
}

TEST_F(PrintQueueRunnerTest, AHungPrinterDelaysOnlyItsOwnJobs)
{
    // Must be set before the first send, which reads it. With the fixture's 300 ms the grill could
    // fail before the four drinks tickets are out, and the checks below would prove nothing.
    m_tcpTimeout = 5s; // the program's time limit
    DeadPrinter hung;
    PrinterListener bar;
    const QString grill = addRoute(QStringLiteral("Izgara"),
                                   addPrinter(QStringLiteral("Ocak"), QStringLiteral("TCP"), hung.address()));
    const QString drinks = addRoute(QStringLiteral("Bar"),
                                    addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"), bar.address()));
    KitchenItemPayload kofte;
    kofte.productId = addProduct(QStringLiteral("Köfte"), addCategory(QStringLiteral("Grill"), grill));
    kofte.name = QStringLiteral("Köfte");
    KitchenItemPayload ayran;
    ayran.productId = addProduct(QStringLiteral("Ayran"), addCategory(QStringLiteral("Drinks"), drinks));
    ayran.name = QStringLiteral("Ayran");
    // The loop below runs no passes, so the started worker has to notice each commit.
    awaitTask(runner().start());

    // Four tickets, each with a line for either printer, sent one after the other.
    const AppDatabase* database = m_database.get();
    // The number of closed connections adds up, so waiting for `ticket` of them means that this
    // ticket has printed before the next is stored.
    for (int ticket = 1; ticket <= 4; ++ticket) {
        const qint64 sentAt = m_clock->nowMs();
        awaitTask(m_database->transaction([database, ticket, kofte, ayran, sentAt](Connection& connection) {
            return enqueueKitchenJobs(connection, *database,
                                      KitchenTicketRef{QString::number(ticket), std::nullopt, "TAKEAWAY",
                                                       std::nullopt, std::nullopt},
                                      KitchenEvent::orderCreated, {kofte, ayran}, sentAt, std::nullopt);
        }));
        ASSERT_TRUE(bar.waitForClosed(ticket));
    }
    // All four drinks tickets printed while the grill's first ticket still waits for its
    // connection: nothing of the grill has failed yet.
    EXPECT_TRUE(failures().isEmpty());
    // No grill job may have finished either way. A failed first attempt would go back to PENDING
    // and escape this query, which is why the notices are checked as well.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE status IN ('FAILED', 'DONE') "
                                   "AND payload_json LIKE '%Köfte%'"))
                  .toInteger(),
              0);
    // Then its time limit runs out and the staff are told.
    ASSERT_TRUE(waitUntil([&] { return !failures().isEmpty(); }));
    // The notice carries the printer's name, not the route's, so the staff know which device to
    // look at.
    EXPECT_EQ(failures().front(), QStringLiteral("Ocak"));
    runner().stop();
}

TEST_F(PrintQueueRunnerTest, PreviewPrintersKeepTheirOutputInsteadOfSending)
{
    const QString printerId =
        addPrinter(QStringLiteral("Ekran"), QStringLiteral("PREVIEW"), QStringLiteral("preview"), 58);
    // Three copies, to see how a preview treats them.
    const QString route = addRoute(QStringLiteral("Tatlı"), printerId, 3);
    const QString id = awaitTask(m_services->enqueuePrintJob(
        PrintJobKind::kitchen, R"({"ticketNo":"9","items":[]})", std::nullopt, route));
    EXPECT_EQ(drain(), 1);
    const PrintJob done = job(id);
    EXPECT_EQ(done.status, PrintJobStatus::done);
    EXPECT_EQ(done.attempts, 1);
    // A preview keeps one output and notes the number of copies, where a real printer would
    // receive the ticket three times.
    ASSERT_EQ(m_services->previews().outputs().size(), 1);
    const PreviewOutput& output = m_services->previews().outputs().front();
    EXPECT_EQ(output.jobId, id);
    EXPECT_EQ(output.printerName, "Ekran");
    EXPECT_EQ(output.kind, PrintJobKind::kitchen);
    EXPECT_EQ(output.copies, 3);
    // 58 mm paper gives 32 characters a line, so the preview wraps as the paper would.
    EXPECT_EQ(output.charsPerLine, 32);
    EXPECT_FALSE(output.openDrawer);
    EXPECT_FALSE(output.lines.isEmpty());
}

TEST_F(PrintQueueRunnerTest, JobsWithoutAUsablePrinterAreSkippedAndMissedDocumentsAreAnnounced)
{
    const QString inactive = addPrinter(QStringLiteral("Pasif"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, inactive);
    const QString deleted = addPrinter(QStringLiteral("Silinen"));
    softDelete(m_database->printers(), deleted);
    // The route has to be created before it is deleted; the job then names an id whose row is
    // marked as deleted.
    const QString goneRoute = addRoute(QStringLiteral("Gone"), inactive);
    softDelete(m_database->printRoutes(), goneRoute);
    const QString printerless = addRoute(QStringLiteral("Tatlı"));

    struct Case
    {
        QString kind;
        std::optional<QString> printer;
        std::optional<QString> route;
        std::optional<QString> notice;
    };
    // The notice uses the best name that can still be found: the inactive printer's, or the
    // route's when it has no printer. A dash stands in when neither is known. The last two cases
    // expect no notice at all.
    const Case cases[] = {
        {PrintJobKind::bill, inactive, std::nullopt, QStringLiteral("Pasif")},
        {PrintJobKind::kitchen, deleted, std::nullopt, QStringLiteral("—")},
        {PrintJobKind::kitchen, std::nullopt, goneRoute, QStringLiteral("—")},
        // Unrouted kitchen lines and a route without printer are told too; tests and reports are
        // only visible in the queue.
        {PrintJobKind::kitchen, std::nullopt, std::nullopt, QStringLiteral("—")},
        {PrintJobKind::kitchen, std::nullopt, printerless, QStringLiteral("Tatlı")},
        {PrintJobKind::receipt, std::nullopt, std::nullopt, QStringLiteral("—")},
        {PrintJobKind::test, inactive, std::nullopt, std::nullopt},
        {PrintJobKind::zReport, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The spy collects signals across the loop, so it is emptied before each case.
        m_failures->clear();
        const QString id =
            awaitTask(m_services->enqueuePrintJob(c.kind, R"({"ticketId":"t"})", c.printer, c.route));
        EXPECT_EQ(drain(), 1);
        const PrintJob skipped = job(id);
        EXPECT_EQ(skipped.status, PrintJobStatus::skipped);
        EXPECT_EQ(skipped.lastError, noPrinterError);
        // A skip uses no attempt because nothing was sent. The job is closed and will not be tried
        // again.
        EXPECT_EQ(skipped.attempts, 0);
        EXPECT_EQ(failures(), c.notice ? QStringList{*c.notice} : QStringList());
    }
}

TEST_F(PrintQueueRunnerTest, AJobThatCannotBeRenderedFailsAtOnce)
{
    const QString printerId = addPrinter(QStringLiteral("P"));
    struct Case
    {
        QString kind;
        QByteArray payload;
        QString error;
    };
    // In turn: an unknown kind, a payload that is not an object, a locale of the wrong type and a
    // malformed product row. An empty expected error means that some message must be stored but
    // its wording is not checked.
    const Case cases[] = {
        {QStringLiteral("LABEL"), "{}", QStringLiteral("Bilinmeyen yazdırma türü: LABEL")},
        {PrintJobKind::test, "[1]", QString()},
        {PrintJobKind::test, R"({"locale":5})", QString()},
        {PrintJobKind::salesSummary, R"({"products":[["Çay"]]})", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        m_failures->clear();
        const QString id = enqueue(c.kind, printerId, c.payload);
        EXPECT_EQ(drain(), 1);
        const PrintJob failed = job(id);
        EXPECT_EQ(failed.status, PrintJobStatus::failed);
        // One attempt and FAILED at once: the same payload would fail the same way again, so there
        // is no point in a retry.
        EXPECT_EQ(failed.attempts, 1);
        ASSERT_TRUE(failed.lastError);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(*failed.lastError, c.error);
        }
        // The printer exists, yet the notice shows a dash, because rendering failed before a
        // printer could be reported.
        EXPECT_EQ(failures(), QStringList{"—"});
    }
}

TEST_F(PrintQueueRunnerTest, StartingPutsInterruptedJobsBackAndOnlyAStartedWorkerAnswersKicks)
{
    PrinterListener printer;
    const QString printerId = addPrinter(QStringLiteral("P"), QStringLiteral("TCP"), printer.address());
    const QString interrupted = enqueue(PrintJobKind::test, printerId);
    // Imitates a program that ended in the middle of a send: the job is left as PRINTING after two
    // attempts.
    awaitTask(m_repository->updateJobStatus(interrupted, PrintJobStatus::printing, 2));

    // Not started (a paired waiter device): kicks leave the jobs pending.
    runner().kick();
    const QString waiting = enqueue(PrintJobKind::test, printerId);
    EXPECT_FALSE(runner().isStarted());
    EXPECT_EQ(job(waiting).status, PrintJobStatus::pending);

    awaitTask(runner().start());
    EXPECT_TRUE(runner().isStarted());
    // The job without attempts is due at once and prints first, though it is the younger one.
    ASSERT_TRUE(waitUntil([&] { return job(waiting).status == PrintJobStatus::done; }));
    // Back to pending with its attempts, then due only after its retry delay.
    EXPECT_EQ(job(interrupted).status, PrintJobStatus::pending);
    EXPECT_EQ(job(interrupted).attempts, 2);
    // After a second attempt the delay is 10 seconds, the step from 5 to 15 in the retry schedule,
    // so this makes the job due exactly.
    m_clock->advance(10'000);
    runner().kick();
    ASSERT_TRUE(waitUntil([&] { return job(interrupted).status == PrintJobStatus::done; }));
    // The count goes on from 2, so an interruption does not give a job a fresh set of attempts.
    EXPECT_EQ(job(interrupted).attempts, 3);

    runner().stop();
    const QString afterStop = enqueue(PrintJobKind::test, printerId);
    // Once stopped, the worker no longer reacts to new jobs and this one stays for a later start.
    EXPECT_EQ(job(afterStop).status, PrintJobStatus::pending);
}

TEST_F(PrintQueueRunnerTest, CommittedJobsHandedOverPrintOnceAndGoBackToTheQueueWhenTheWorkerHasStopped)
{
    PrinterListener printer;
    const KitchenItemPayload kofte = routedGrillItem(printer);
    const auto commitJobs = [&] { return commitHandedOverJobs(kofte); };
    // A worker that is not running gives no claim, so the caller knows to store its jobs as
    // PENDING for the queue instead.
    EXPECT_FALSE(runner().handOverClaim());
    awaitTask(runner().start());
    // The claim is taken before the commit and belongs to this run of the worker. The hand-over
    // compares it with the current run to find out whether the worker has changed in between.
    const quint64 claim = runner().handOverClaim().value();

    const QList<PrintJob> sent = commitJobs();
    ASSERT_EQ(sent.size(), 1);
    // A pass of the queue, as the commit's kick runs one, does not take a job handed over.
    EXPECT_EQ(awaitTask(runner().drain()), 0);
    // Takes the rows as the transaction returned them and prints them without a queue pass.
    runner().printCommitted(sent, claim);
    awaitTask(runner().idle());
    ASSERT_TRUE(printer.waitForClosed(1));
    EXPECT_EQ(job(sent.front().id).status, PrintJobStatus::done);
    EXPECT_EQ(job(sent.front().id).attempts, 1);
    // After the hand-over the job is DONE, so a further pass finds nothing and the printer sees no
    // second connection.
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(printer.connectionCount(), 1);

    // Stopped between the commit and the hand-over: the job waits in the queue for the next start.
    const QList<PrintJob> late = commitJobs();
    runner().stop();
    EXPECT_FALSE(runner().handOverClaim());
    // The claim is out of date because the worker has stopped. The job must not stay PRINTING,
    // where no pass would take it, so the hand-over sets it back to PENDING without sending it.
    runner().printCommitted(late, claim);
    ASSERT_TRUE(waitUntil([&] { return job(late.front().id).status == PrintJobStatus::pending; }));
    EXPECT_EQ(printer.connectionCount(), 1);
    awaitTask(runner().start());
    // The second connection overall, made by the pass that the new start runs.
    ASSERT_TRUE(printer.waitForClosed(2));
    ASSERT_TRUE(waitUntil([&] { return job(late.front().id).status == PrintJobStatus::done; }));
    runner().stop();
}

TEST_F(PrintQueueRunnerTest, AWorkerRestartedAroundAHandOverPrintsEachJobExactlyOnce)
{
    PrinterListener printer;
    const KitchenItemPayload kofte = routedGrillItem(printer);
    const auto commitJobs = [&] { return commitHandedOverJobs(kofte); };
    // Each start begins a new run, which makes claims taken earlier invalid.
    const auto restart = [&] {
        runner().stop();
        awaitTask(runner().start());
    };
    // One more pass and empty lanes: a job queued twice by mistake would have printed by then, so
    // the connection counts checked afterwards are final.
    const auto settleQueue = [&] {
        awaitTask(runner().drain());
        awaitTask(runner().idle());
    };
    awaitTask(runner().start());

    // Committed, then the worker restarts before the hand-over: its start puts the job back to
    // PENDING and its pass prints it; the late hand-over must not print it again.
    quint64 claim = runner().handOverClaim().value();
    const QList<PrintJob> first = commitJobs();
    restart();
    ASSERT_TRUE(printer.waitForClosed(1));
    // A different claim is what lets the late hand-over notice that the restarted worker has
    // already dealt with the job.
    EXPECT_NE(runner().handOverClaim(), claim);
    runner().printCommitted(first, claim);
    settleQueue();
    EXPECT_EQ(job(first.front().id).status, PrintJobStatus::done);
    EXPECT_EQ(printer.connectionCount(), 1);

    // The commit lands after the restart put the queue back: the late hand-over queues the job,
    // which prints once rather than staying PRINTING.
    claim = runner().handOverClaim().value();
    // The order is the point here: the start puts PRINTING jobs back before this one is stored, so
    // it cannot see it and the hand-over is the last chance to queue it.
    restart();
    const QList<PrintJob> second = commitJobs();
    runner().printCommitted(second, claim);
    ASSERT_TRUE(printer.waitForClosed(2));
    ASSERT_TRUE(waitUntil([&] { return job(second.front().id).status == PrintJobStatus::done; }));
    settleQueue();
    EXPECT_EQ(printer.connectionCount(), 2);

    // Restarted while the handed-over job is still being rendered: the start leaves it to the
    // hand-over and the new pass does not take it.
    const QList<PrintJob> third = commitJobs();
    // The claim is fetched after the last restart, so the hand-over is valid and starts rendering;
    // the restart follows before that can finish.
    runner().printCommitted(third, runner().handOverClaim().value());
    restart();
    ASSERT_TRUE(printer.waitForClosed(3));
    settleQueue();
    EXPECT_EQ(job(third.front().id).status, PrintJobStatus::done);
    // Three jobs and three connections: none was lost and none printed twice.
    EXPECT_EQ(printer.connectionCount(), 3);
    runner().stop();
}

TEST_F(PrintQueueRunnerTest, AHandOverStillRenderingWhenTheServicesGoEndsQuietly)
{
    PrinterListener printer;
    const KitchenItemPayload kofte = routedGrillItem(printer);
    awaitTask(runner().start());
    const quint64 claim = runner().handOverClaim().value();
    const QList<PrintJob> sent = commitHandedOverJobs(kofte);
    ASSERT_EQ(sent.size(), 1);

    // The worker is held, so the render's first read waits behind it while the services go (the
    // root drops its container on a restore or a pairing while the database finishes its work).
    std::promise<void> release;
    // A shared future can be copied, which std::function asks of what it holds; a plain future
    // captured in the lambda could not be stored in it.
    std::shared_future<void> released = release.get_future().share();
    std::function<void(Connection&)> hold = [released](Connection&) { released.wait(); };
    // Queued before the hand-over, so that the render's first read has to line up behind it. The
    // task is kept so that it can be awaited at the end.
    QCoro::Task<void> held = m_database->run(std::move(hold));
    runner().printCommitted(sent, claim);
    // The spy goes before the services because it is attached to their runner.
    m_failures.reset();
    // The render is suspended at this moment, so it will resume after its runner is gone and must
    // not touch it.
    m_services.reset();
    // Without this the database worker would stay blocked and the await below would never return.
    release.set_value();
    awaitTask(std::move(held));

    // More round trips of the worker than the render has reads: it resumes after each and ends.
    for (int trip = 0; trip < 12; ++trip)
        EXPECT_EQ(job(sent.front().id).status, PrintJobStatus::printing);
    // Left PRINTING for the next start to put back; nothing was sent by the worker that went.
    EXPECT_EQ(printer.connectionCount(), 0);
}

TEST_F(PrintQueueRunnerTest, ADrainAskedForDuringAPassRunsOnceMoreAfterIt)
{
    PrinterListener printer;
    const QString printerId = addPrinter(QStringLiteral("P"), QStringLiteral("TCP"), printer.address());
    enqueue(PrintJobKind::test, printerId);
    // The task is kept but not awaited. A QCoro task runs until its first suspension as soon as it
    // is called, so this pass is already under way when the next line asks for another.
    QCoro::Task<int> first = runner().drain();
    // A second request does not start a parallel pass, which could take the same job twice. It
    // returns 0 at once and leaves a note for the running pass to go round again.
    EXPECT_EQ(awaitTask(runner().drain()), 0);
    // Stored while the first pass runs: the repeated pass prints it.
    const QString late = awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, printerId));
    // The first caller gets the total of both rounds, one job from each. The late job went in
    // through the repository, so no kick from the services can explain its printing.
    EXPECT_EQ(awaitTask(std::move(first)), 2);
    awaitTask(runner().idle());
    EXPECT_EQ(job(late).status, PrintJobStatus::done);
}

TEST_F(PrintQueueRunnerTest, APrintRequestForAMissingOrInactivePrinterIsRefused)
{
    const QString inactive = addPrinter(QStringLiteral("Pasif"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, inactive);
    for (const QString& printerId : {inactive, QStringLiteral("no-such-printer")}) {
        // The refusal comes back as a result with an error code, so the person asking can be told
        // at once, unlike a queued job that is skipped later.
        const Result<QString> refused =
            awaitTask(m_services->requestPrint(PrintJobKind::bill, R"({"ticketId":"t"})", printerId));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, "PRINTER_UNAVAILABLE");
    }
    // The printer is checked before the job is stored, so a refused request leaves nothing behind
    // in the queue.
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);
    const Result<QString> stored = awaitTask(
        m_services->requestPrint(PrintJobKind::bill, R"({"ticketId":"t"})", addPrinter(QStringLiteral("P"))));
    ASSERT_TRUE(stored.ok());
    // The worker was not started, so the accepted job is stored and waits.
    EXPECT_EQ(job(*stored).status, PrintJobStatus::pending);
    EXPECT_TRUE(devicePrints(std::nullopt, true));
    EXPECT_TRUE(devicePrints(DeviceMode::hub, true));
    EXPECT_TRUE(devicePrints(DeviceMode::waiter, false));
    EXPECT_FALSE(devicePrints(DeviceMode::terminal, true));
}
