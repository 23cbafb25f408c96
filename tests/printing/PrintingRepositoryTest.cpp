/*
 * Runs the repository against a real database, first as a job queue and then as the place where
 * routes, printers and their settings are administered. Most tests prepare rows with the fixture's
 * helpers, make one repository call and then read the tables, so side effects on neighbouring rows
 * are checked as well as the answer. A route's data is spread over its own row, a settings row
 * with JSON text, and the categories and products that point to it, and the administration tests
 * check that these stay in step. The last test subscribes to live lists before it writes and then
 * waits for them to catch up.
 */
#include "printing/PrintingRepository.h"

#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"

class PrintingRepositoryTest : public PrintingDbFixture
{
};

TEST_F(PrintingRepositoryTest, EnqueueStoresAPendingJobOnceUnderItsId)
{
    // Neither an id nor a payload is given, so the repository makes up the id and stores an empty
    // JSON object as the payload.
    const QString plain = awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p1")));
    const QString forwarded = awaitTask(m_repository->enqueuePrintJob(
        PrintJobKind::bill, QStringLiteral("p1"), QStringLiteral("job-from-waiter"), std::nullopt,
        QByteArrayLiteral(R"({"ticketId":"t1"})")));
    EXPECT_EQ(forwarded, QStringLiteral("job-from-waiter"));
    // The job is moved away from its first state before it is forwarded again. Had the repeat
    // overwritten the row, it would be pending with 0 attempts again, and the checks on failed and
    // 3 below would catch it.
    awaitTask(m_repository->updateJobStatus(forwarded, PrintJobStatus::failed, 3, QStringLiteral("down")));

    // The same job forwarded again changes nothing and answers the same id.
    m_clock->advance(1000);
    // The repeat names another printer and carries no payload, yet the stored row keeps p1 and its
    // ticket: the first arrival of an id wins.
    EXPECT_EQ(awaitTask(m_repository->enqueuePrintJob(PrintJobKind::bill, QStringLiteral("other"),
                                                      QStringLiteral("job-from-waiter"))),
              forwarded);

    const QList<PrintJob> stored = jobs();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].id, plain);
    EXPECT_EQ(stored[0].payloadJson, QStringLiteral("{}"));
    EXPECT_EQ(stored[0].status, PrintJobStatus::pending);
    EXPECT_EQ(stored[0].attempts, 0);
    EXPECT_EQ(stored[0].lastError, std::nullopt);
    // The clock moved on by 1000 after this job was stored, so its creation time must lie that far
    // behind the present.
    EXPECT_EQ(stored[0].createdAt, m_clock->nowMs() - 1000);
    EXPECT_EQ(stored[1].printerId, QStringLiteral("p1"));
    EXPECT_EQ(stored[1].payloadJson, QStringLiteral(R"({"ticketId":"t1"})"));
    EXPECT_EQ(stored[1].status, PrintJobStatus::failed);
    EXPECT_EQ(stored[1].attempts, 3);
}

TEST_F(PrintingRepositoryTest, StatusUpdatesKeepOrClearAttemptsAndErrors)
{
    const QString id = awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p1")));
    // Gives the job a count and an error, so the next update, which passes neither, has something
    // to keep or to clear.
    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::pending, 2, QStringLiteral("timeout")));
    m_clock->advance(500);
    // Left out, the attempt count stays at 2 while the error is removed. A caller that wants to
    // keep the error must pass it again.
    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::printing));
    std::optional<PrintJob> job = awaitTask(m_repository->jobById(id));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, PrintJobStatus::printing);
    EXPECT_EQ(job->attempts, 2);
    EXPECT_EQ(job->lastError, std::nullopt);
    EXPECT_EQ(job->updatedAt, m_clock->nowMs());

    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::failed, 5, QStringLiteral("gone")));
    // A retry differs from a plain change to pending in that it also sets the attempts back to 0,
    // so a job that had used up 5 starts over.
    awaitTask(m_repository->retryJob(id));
    job = awaitTask(m_repository->jobById(id));
    EXPECT_EQ(job->status, PrintJobStatus::pending);
    EXPECT_EQ(job->attempts, 0);
    EXPECT_EQ(job->lastError, std::nullopt);
}

TEST_F(PrintingRepositoryTest, JobsByStatusComeOldestFirstAndClearingKeepsUnfinishedOnes)
{
    QStringList ids;
    const QString statuses[] = {PrintJobStatus::done,    PrintJobStatus::skipped,   PrintJobStatus::failed,
                                PrintJobStatus::pending, PrintJobStatus::forwarded, PrintJobStatus::pending};
    // Each job is first stored as pending and then moved to its status. The six end up with
    // creation times falling by 10, so the last one stored has the oldest time.
    for (const QString& status : statuses) {
        ids.append(awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p"))));
        awaitTask(m_repository->updateJobStatus(ids.back(), status));
        m_clock->advance(-10); // younger ids, older times: the order is by created_at
    }
    // The pending jobs are ids[3], created 30 before the start, and ids[5], created 50 before it.
    // Oldest first therefore puts ids[5] in front, the reverse of the order in which they were
    // stored.
    const QList<PrintJob> pending = awaitTask(m_repository->jobsWithStatus(PrintJobStatus::pending));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].id, ids[5]);
    EXPECT_EQ(pending[1].id, ids[3]);

    // Done and skipped count as finished and make up the 2 removed rows. A failed job can still be
    // retried, and a forwarded one is kept as well.
    EXPECT_EQ(awaitTask(m_repository->clearFinished()), 2);
    QStringList left;
    for (const PrintJob& job : jobs())
        left.append(job.status);
    // The jobs helper lists by insertion, so the survivors appear in the order of the statuses
    // array.
    EXPECT_EQ(left, (QStringList{PrintJobStatus::failed, PrintJobStatus::pending, PrintJobStatus::forwarded,
                                 PrintJobStatus::pending}));
}

TEST_F(PrintingRepositoryTest, PrinterAndRouteLookupsSeeLiveRowsOnly)
{
    const QString printer = addPrinter(QStringLiteral("Kitchen"));
    // Switching a printer off is not the same as deleting it, and the lookup by id must still find
    // it.
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, printer);
    const QString route = addRoute(QStringLiteral("Bar"), printer);
    EXPECT_TRUE(awaitTask(m_repository->printerById(printer)).has_value()); // inactive, still returned
    EXPECT_TRUE(awaitTask(m_repository->routeById(route)).has_value());
    // From here on both rows are marked as deleted, which is what hides them from the lookups.
    softDelete(m_database->printers(), printer);
    softDelete(m_database->printRoutes(), route);
    EXPECT_FALSE(awaitTask(m_repository->printerById(printer)).has_value());
    EXPECT_FALSE(awaitTask(m_repository->routeById(route)).has_value());
}

class PrintingAdministrationTest : public PrintingDbFixture
{
protected:
    // Returns the raw JSON text, so tests compare the exact stored form, including the order of
    // the printers. A deleted settings row is left out.
    QString routeSetting(const QString& routeId)
    {
        SqlParams params{SqlValue(routeSettingsKey(routeId))};
        return value(QStringLiteral("SELECT value FROM settings WHERE key = ? AND deleted_at IS NULL"),
                     params)
            .toText();
    }
    std::optional<QString> categoryRoute(const QString& categoryId)
    {
        SqlParams params{SqlValue(categoryId)};
        const SqlValue route =
            value(QStringLiteral("SELECT default_print_route_id FROM categories WHERE id = ?"), params);
        // NULL becomes an empty optional, which keeps a category without a route apart from one
        // that holds an empty text.
        return route.isNull() ? std::nullopt : std::optional<QString>(route.toText());
    }
    // The route must be live: the result is dereferenced without a check, so this cannot be used
    // to test for a deleted route.
    PrintRoute route(const QString& id) { return *awaitTask(m_repository->routeById(id)); }
};

TEST_F(PrintingAdministrationTest, SavingARouteWritesItsPrintersEventsAndCategories)
{
    // The start is c1 and c3 on S and c2 on R, which gives one category to move in, one to drop
    // and one to leave alone.
    const QString s = addRoute(QStringLiteral("S"));
    const QString r = addRoute(QStringLiteral("R"));
    const QString c1 = addCategory(QStringLiteral("C1"), s);
    const QString c2 = addCategory(QStringLiteral("C2"), r);
    const QString c3 = addCategory(QStringLiteral("C3"), s);

    // The category set is the complete list for the route: c1 moves over from S, c2 is not listed
    // and loses its route, and c3 stays because it belongs to S. The name is trimmed and 12 copies
    // are cut to 9. The first printer in the list, B, becomes the route's own printer, and the
    // list keeps its order. Without events the two default ones are stored.
    const QString id = awaitTask(m_repository->saveRoute(
        {c1}, r, QStringLiteral("  Bar "), 12, QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(id, r);
    EXPECT_EQ(route(r).name, "Bar");
    EXPECT_EQ(route(r).printerId, QStringLiteral("B"));
    EXPECT_EQ(route(r).copies, 9);
    EXPECT_EQ(routeSetting(r), R"({"printers":["B","A"],"events":["ORDER_CREATED","ORDER_UPDATED"]})");
    EXPECT_EQ(categoryRoute(c1), r);
    EXPECT_EQ(categoryRoute(c2), std::nullopt);
    EXPECT_EQ(categoryRoute(c3), s);

    // Neither printers nor events: the settings row is left alone.
    awaitTask(m_repository->saveRoute({c1}, r, QStringLiteral("Bar"), 0));
    // The lower limit for copies is 1, so 0 is raised to it. The route's own printer is cleared
    // although the settings row still lists B and A.
    EXPECT_EQ(route(r).copies, 1);
    EXPECT_EQ(route(r).printerId, std::nullopt);
    EXPECT_EQ(routeSetting(r), R"({"printers":["B","A"],"events":["ORDER_CREATED","ORDER_UPDATED"]})");

    // No id means a new route. Events alone are enough to write a settings row, and the printers
    // that were not given become an empty list.
    const QString fresh =
        awaitTask(m_repository->saveRoute({}, std::nullopt, QStringLiteral("Tatlı"), 2, std::nullopt,
                                          QStringList{QStringLiteral("ORDER_CANCELLED")}));
    EXPECT_EQ(routeSetting(fresh), R"({"printers":[],"events":["ORDER_CANCELLED"]})");
    // The rows belong to R and the new route. S has none, yet loadAllRouteSettings covers it with
    // defaults worked out from its route row, which is why the map has 3 entries.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE 'print.route.%'")).toInteger(), 2);
    const QHash<QString, PrintRouteSettings> all = awaitTask(m_repository->loadAllRouteSettings());
    EXPECT_EQ(all.size(), 3);
    EXPECT_EQ(all.value(s), defaultRouteSettings(route(s)));
}

TEST_F(PrintingAdministrationTest, DeletingAPrinterTakesItOutOfRoutesAndOffTheBillPrinter)
{
    const QString p = addPrinter(QStringLiteral("P"));
    const QString q = addPrinter(QStringLiteral("Q"));
    const QString unused = addPrinter(QStringLiteral("U"));
    // This event differs from the defaults, so the check after the deletion can tell that the
    // events were kept and not reset.
    const QString only =
        awaitTask(m_repository->saveRoute({}, std::nullopt, QStringLiteral("Only"), 1, QStringList{p},
                                          QStringList{QStringLiteral("ORDER_CANCELLED")}));
    const QString both =
        awaitTask(m_repository->saveRoute({}, std::nullopt, QStringLiteral("Both"), 1, QStringList{p, q}));
    const QString legacy = addRoute(QStringLiteral("Legacy"), p); // no stored settings
    setSetting(QStringLiteral("print.receipt_printer_id"), p);

    // Counting the outbox before and after shows how many rows a deletion touched. A printer that
    // no route or setting names must cost one entry, with no needless rewrite of routes.
    const qint64 outboxBefore = count(QStringLiteral("outbox"));
    awaitTask(m_repository->deletePrinter(unused));
    EXPECT_EQ(count(QStringLiteral("outbox")), outboxBefore + 1); // the printer alone

    // P is handled in each place it is named. The route with P alone is left without a printer,
    // the one with P and Q moves up to Q, and the route without stored settings gets a row with an
    // empty list and the default events.
    awaitTask(m_repository->deletePrinter(p));
    EXPECT_FALSE(awaitTask(m_repository->printerById(p)).has_value());
    EXPECT_EQ(route(only).printerId, std::nullopt);
    EXPECT_EQ(routeSetting(only), R"({"printers":[],"events":["ORDER_CANCELLED"]})");
    EXPECT_EQ(route(both).printerId, q);
    EXPECT_EQ(routeSetting(both),
              QStringLiteral(R"({"printers":["%1"],"events":["ORDER_CREATED","ORDER_UPDATED"]})").arg(q));
    EXPECT_EQ(route(legacy).printerId, std::nullopt);
    EXPECT_EQ(routeSetting(legacy), R"({"printers":[],"events":["ORDER_CREATED","ORDER_UPDATED"]})");
    // The bill printer is cleared, so the bill actions report "no bill printer" instead of a
    // print that never comes.
    EXPECT_EQ(
        value(QStringLiteral("SELECT value FROM settings WHERE key = 'print.receipt_printer_id'")).toText(),
        QString());
}

TEST_F(PrintingAdministrationTest, DeletingARouteClearsItsLinksAndKeepsItsSettings)
{
    // An empty printer list is not the same as none given: it makes saveRoute write a settings
    // row, which the last check of this test needs.
    const QString r =
        awaitTask(m_repository->saveRoute({}, std::nullopt, QStringLiteral("R"), 1, QStringList{}));
    const QString other = addRoute(QStringLiteral("Other"));
    const QString c1 = addCategory(QStringLiteral("C1"), r);
    const QString c2 = addCategory(QStringLiteral("C2"), other);
    const QString product = addProduct(QStringLiteral("X"), c1);
    // The product hangs on both routes, so the single live link left afterwards must be the one to
    // the other route.
    linkProduct(product, r);
    linkProduct(product, other);

    awaitTask(m_repository->deleteRoute(r));
    EXPECT_FALSE(awaitTask(m_repository->routeById(r)).has_value());
    EXPECT_EQ(categoryRoute(c1), std::nullopt);
    EXPECT_EQ(categoryRoute(c2), other);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM product_print_routes WHERE deleted_at IS NULL"))
                  .toInteger(),
              1);
    // The settings helper skips deleted rows, so a text here means that the row is still live.
    EXPECT_FALSE(routeSetting(r).isEmpty());
}

TEST_F(PrintingAdministrationTest, LiveListsFollowTheirTables)
{
    QObject receiver;
    QStringList printers;
    // Starts with a value no printer has, so a missing callback cannot pass for a report of no
    // bill printer.
    std::optional<QString> billPrinter = QStringLiteral("unset");
    QHash<QString, QSet<QString>> categories;
    QList<PrintJob> recent;
    // Each callback brings the whole list and not a change to it, so the names gathered before are
    // thrown away first.
    m_repository->watchPrinters(&receiver, [&](const QList<Printer>& rows) {
        printers.clear();
        for (const Printer& row : rows)
            printers.append(row.name);
    });
    m_repository->watchReceiptPrinterId(&receiver,
                                        [&](const std::optional<QString>& id) { billPrinter = id; });
    m_repository->watchRouteCategories(&receiver,
                                       [&](const QHash<QString, QSet<QString>>& map) { categories = map; });
    m_repository->watchRecentJobs(&receiver, [&](const QList<PrintJob>& jobs) { recent = jobs; });

    addPrinter(QStringLiteral("bar"));
    const QString kitchen = addPrinter(QStringLiteral("Kitchen"));
    const QString route = addRoute(QStringLiteral("R"));
    const QString c1 = addCategory(QStringLiteral("C1"), route);
    setSetting(QStringLiteral("print.receipt_printer_id"), kitchen);
    // Ten jobs are stored, more than the 8 the recent list holds, and each gets its own creation
    // time.
    for (int i = 0; i < 10; ++i) {
        awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, kitchen));
        m_clock->advance(1);
    }
    // The watchers report some time after a write, so the test waits until the lists have reached
    // the expected state before it compares them.
    ASSERT_TRUE(
        waitUntil([&] { return recent.size() == 8 && billPrinter == kitchen && printers.size() == 2; }));
    EXPECT_EQ(printers, (QStringList{"Kitchen", "bar"})); // byte order: upper case first
    EXPECT_EQ(categories.value(route), QSet<QString>{c1});

    // An empty text in the setting is reported as no bill printer, the same outcome that deleting
    // the bill printer leads to.
    setSetting(QStringLiteral("print.receipt_printer_id"), QString());
    ASSERT_TRUE(waitUntil([&] { return !billPrinter.has_value(); }));
}
