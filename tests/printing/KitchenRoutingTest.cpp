/*
 * Checks how the lines of an order become kitchen print jobs. Each line is matched to a route
 * through its product or its category, the lines of one route share a payload, and the route's
 * settings decide which events print and on which printers. Jobs are written inside the caller's
 * transaction, so they are stored or rolled back together with the order change. The tests create
 * printers, routes, categories and products in that order, since each needs the id of the one
 * before, and then read the stored jobs back.
 */
#include "printing/KitchenRouting.h"

#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "core/errors/FormatError.h"
#include "data/Connection.h"
#include "printing/PrintJobCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Quantities are in thousandths, so the default of 1000 is one piece and 1500 is one and a half.
KitchenItemPayload item(const QString& productId, const QString& name, qint64 quantity = 1000)
{
    KitchenItemPayload line;
    line.productId = productId;
    line.name = name;
    line.quantity = quantity;
    return line;
}

// Reads the names from the stored JSON, so the grouping is checked on what was really saved for
// the printer.
QStringList itemNames(const PrintJob& job)
{
    QStringList names;
    const QJsonObject payload = QJsonDocument::fromJson(job.payloadJson.toUtf8()).object();
    for (const QJsonValue& line : payload.value(QStringLiteral("items")).toArray())
        names.append(line.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

class KitchenRoutingTest : public PrintingDbFixture
{
protected:
    // Queues the lines in a transaction of its own and returns the ids of the new jobs. The
    // default ticket is a takeaway order without table or customer, for tests that only care about
    // routing.
    QStringList send(const QString& event,
                     const QList<KitchenItemPayload>& items,
                     KitchenTicketRef ticket = KitchenTicketRef{QStringLiteral("A-12"), std::nullopt,
                                                                QStringLiteral("TAKEAWAY"), std::nullopt,
                                                                std::nullopt},
                     qint64 sentAt = 1'700'000'100'000)
    {
        // A plain pointer is taken so that the lambda can copy it along with the other arguments.
        const AppDatabase* database = m_database.get();
        return awaitTask(m_database->transaction([=](Connection& connection) {
            return enqueueKitchenJobs(connection, *database, ticket, event, items, sentAt,
                                      QStringLiteral("user-1"));
        }));
    }
};

TEST_F(KitchenRoutingTest, AProductFollowsItsOwnRouteBeforeItsCategoryRoute)
{
    const QString kitchenPrinter = addPrinter(QStringLiteral("Kitchen"));
    const QString barPrinter = addPrinter(QStringLiteral("Bar"));
    const QString kitchen = addRoute(QStringLiteral("Kitchen"), kitchenPrinter);
    const QString bar = addRoute(QStringLiteral("Bar"), barPrinter);
    const QString food = addCategory(QStringLiteral("Food"), kitchen);
    const QString soup = addProduct(QStringLiteral("Soup"), food);
    const QString ayran = addProduct(QStringLiteral("Ayran"), food);
    // Ayran keeps its category, which leads to the kitchen, so only its own link can send it to
    // the bar.
    linkProduct(ayran, bar);

    // The two soup lines are separated by ayran on purpose: lines are grouped by route, not by
    // being next to each other.
    const QStringList ids = send(KitchenEvent::orderCreated,
                                 {item(soup, QStringLiteral("Soup")), item(ayran, QStringLiteral("Ayran")),
                                  item(soup, QStringLiteral("Soup 2"))});

    const QList<PrintJob> stored = jobs();
    ASSERT_EQ(stored.size(), 2);
    // The returned ids follow the order of the stored jobs, the route of the first line coming
    // first.
    EXPECT_EQ(ids, (QStringList{stored[0].id, stored[1].id}));
    EXPECT_EQ(stored[0].routeId, kitchen);
    EXPECT_EQ(stored[0].printerId, kitchenPrinter);
    EXPECT_EQ(itemNames(stored[0]), (QStringList{QStringLiteral("Soup"), QStringLiteral("Soup 2")}));
    EXPECT_EQ(stored[1].routeId, bar);
    EXPECT_EQ(stored[1].printerId, barPrinter);
    EXPECT_EQ(itemNames(stored[1]), QStringList{QStringLiteral("Ayran")});
    for (const PrintJob& job : stored) {
        EXPECT_EQ(job.kind, PrintJobKind::kitchen);
        EXPECT_EQ(job.status, PrintJobStatus::pending);
        EXPECT_EQ(job.attempts, 0);
        // Both times come from the sentAt argument and not from the clock, so a job carries the
        // moment its ticket was sent.
        EXPECT_EQ(job.createdAt, 1'700'000'100'000);
        EXPECT_EQ(job.updatedAt, 1'700'000'100'000);
    }
    // The queue is local: nothing of it reaches the outbox.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'print_jobs'")).toInteger(), 0);
}

TEST_F(KitchenRoutingTest, ThePayloadCarriesTheTicketAndItsLinesInTheirOrder)
{
    const QString table =
        upsert(m_database->diningTables(), {{QStringLiteral("section_id"), QStringLiteral("s1")},
                                            {QStringLiteral("name"), QStringLiteral("Bahçe 4")}});
    const QString route = addRoute(QStringLiteral("Kitchen"), addPrinter(QStringLiteral("P")));
    const QString product =
        addProduct(QStringLiteral("Kuzu şiş"), addCategory(QStringLiteral("Grill"), route));
    KitchenItemPayload line = item(product, QStringLiteral("Kuzu şiş"), 1500);
    line.portion = QStringLiteral("Büyük");
    line.note = QStringLiteral("az pişmiş");
    // Portion, note and modifiers are all filled here, while the cancelled line leaves them empty,
    // so one payload covers both forms.
    line.modifiers = {QStringLiteral("Acılı"), QStringLiteral("Soğansız")};
    KitchenItemPayload cancelled = item(product, QStringLiteral("Kuzu şiş"), 1000);
    cancelled.cancelled = true;

    // The ticket refers to the table by id, but the payload stores its name, so a ticket can be
    // printed later without looking the table up.
    send(KitchenEvent::orderUpdated, {line, cancelled},
         KitchenTicketRef{QStringLiteral("A-7"), table, QStringLiteral("DINE_IN"), QStringLiteral("Ali"),
                          QStringLiteral("0555")});

    const QList<PrintJob> stored = jobs();
    ASSERT_EQ(stored.size(), 1);
    // The comparison is on the text, so the order of the keys counts too. Missing values are
    // written as null, but "cancelled" appears only on a line that has it set. The product id
    // replaces both places of %1.
    EXPECT_EQ(
        stored[0].payloadJson,
        QStringLiteral(R"({"ticketNo":"A-7","table":"Bahçe 4","type":"DINE_IN","deliveryName":"Ali",)"
                       R"("deliveryPhone":"0555","userId":"user-1","sentAt":1700000100000,)"
                       R"("event":"ORDER_UPDATED","items":[{"productId":"%1","name":"Kuzu şiş",)"
                       R"("portion":"Büyük","quantity":1500,"note":"az pişmiş",)"
                       R"("modifiers":["Acılı","Soğansız"]},{"productId":"%1","name":"Kuzu şiş",)"
                       R"("portion":null,"quantity":1000,"note":null,"modifiers":[],"cancelled":true}]})")
            .arg(product));
    // Reading the first line back must give an equal value, so no field is lost between writing a
    // job and printing it.
    EXPECT_EQ(kitchenItemPayloadFromJson(QJsonDocument::fromJson(stored[0].payloadJson.toUtf8())
                                             .object()
                                             .value(QStringLiteral("items"))
                                             .toArray()
                                             .at(0)
                                             .toObject()),
              line);
}

TEST_F(KitchenRoutingTest, RouteSettingsDecidePrintersAndEvents)
{
    // One row of the table below. The texts %1 and %2 in a setting stand for the ids of the two
    // printers, which exist only once the loop has created them.
    struct Case
    {
        const char* name;
        std::optional<QString> setting; // none: no stored setting
        bool routeHasPrinter;
        QString event;
        int expectedJobs;
        bool jobsHavePrinter;
    };
    // The pattern behind the rows: without a usable setting, created and updated orders print on
    // the route's printer and cancellations do not. A stored printer list replaces the route's
    // printer even when it is empty, and then one job without a printer is kept, so the order is
    // not lost. An event that is not listed makes no job at all.
    const Case cases[] = {
        {"defaults print created orders on the route printer", std::nullopt, true, KitchenEvent::orderCreated,
         1, true},
        {"defaults print updates", std::nullopt, true, KitchenEvent::orderUpdated, 1, true},
        {"defaults do not print cancellations", std::nullopt, true, KitchenEvent::orderCancelled, 0, false},
        {"no setting and no printer: one job without printer", std::nullopt, false,
         KitchenEvent::orderCreated, 1, false},
        {"two printers: two jobs", QStringLiteral(R"({"printers":["%1","%2"],"events":["ORDER_CREATED"]})"),
         true, KitchenEvent::orderCreated, 2, true},
        {"empty printer list: one job without printer",
         QStringLiteral(R"({"printers":[],"events":["ORDER_CREATED"]})"), true, KitchenEvent::orderCreated, 1,
         false},
        {"event not listed", QStringLiteral(R"({"printers":[],"events":["ORDER_CREATED"]})"), true,
         KitchenEvent::orderUpdated, 0, false},
        {"cancellations when listed", QStringLiteral(R"({"printers":["%1"],"events":["ORDER_CANCELLED"]})"),
         true, KitchenEvent::orderCancelled, 1, true},
        {"a value that is not JSON behaves like none", QStringLiteral("{printers"), true,
         KitchenEvent::orderCreated, 1, true},
        {"an empty value behaves like none", QStringLiteral(""), true, KitchenEvent::orderUpdated, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the jobs are cleared between cases. The printers, routes and products of earlier
        // cases stay, but every case makes new ones and uses just those.
        awaitTask(m_database->execute(QStringLiteral("DELETE FROM print_jobs")));
        const QString first = addPrinter(QStringLiteral("First"));
        const QString second = addPrinter(QStringLiteral("Second"));
        const QString route =
            addRoute(QStringLiteral("R"), c.routeHasPrinter ? std::optional(first) : std::nullopt);
        if (c.setting)
            setRouteSettings(route, QString(*c.setting).replace("%1", first).replace("%2", second));
        const QString product = addProduct(QStringLiteral("Dish"), addCategory(QStringLiteral("C"), route));

        send(c.event, {item(product, QStringLiteral("Dish"))});

        const QList<PrintJob> stored = jobs();
        // A failed assertion ends the whole test, not just this case; the trace above tells which
        // row it was.
        ASSERT_EQ(stored.size(), c.expectedJobs);
        QStringList printers;
        for (const PrintJob& job : stored) {
            EXPECT_EQ(job.routeId, route);
            EXPECT_EQ(job.printerId.has_value(), c.jobsHavePrinter);
            printers.append(job.printerId.value_or(QString()));
            // With two printers each gets its own job, and both must print exactly the same
            // ticket.
            EXPECT_EQ(job.payloadJson, stored[0].payloadJson);
        }
        if (c.expectedJobs == 2) {
            // The jobs follow the order of the printer list. The first printer is also the route's
            // own, yet it gets one job and not two.
            EXPECT_EQ(printers, (QStringList{first, second}));
        }
    }
}

TEST_F(KitchenRoutingTest, UnroutedAndDeletedRouteLinesStillMakeVisibleJobs)
{
    const QString gone = addRoute(QStringLiteral("Gone"), addPrinter(QStringLiteral("P")));
    // This setting would block a created order, so a job for the tea can only appear if the
    // setting is ignored.
    setRouteSettings(gone, QStringLiteral(R"({"printers":[],"events":["ORDER_CANCELLED"]})"));
    const QString viaGone = addProduct(QStringLiteral("Tea"), addCategory(QStringLiteral("Drinks"), gone));
    const QString unrouted = addProduct(QStringLiteral("Bread"), addCategory(QStringLiteral("Bakery")));
    // The category still points at the deleted route, which is the state an order can meet in
    // practice.
    softDelete(m_database->printRoutes(), gone);

    send(KitchenEvent::orderCreated,
         {item(unrouted, QStringLiteral("Bread")), item(viaGone, QStringLiteral("Tea"))});

    const QList<PrintJob> stored = jobs();
    ASSERT_EQ(stored.size(), 2);
    // With neither a product nor a category route, the line still gets a job, with no route and no
    // printer.
    EXPECT_EQ(stored[0].routeId, std::nullopt);
    EXPECT_EQ(stored[0].printerId, std::nullopt);
    // The deleted route's own settings no longer apply: it gets the defaults of no route.
    EXPECT_EQ(stored[1].routeId, gone);
    EXPECT_EQ(stored[1].printerId, std::nullopt);
}

TEST_F(KitchenRoutingTest, NoLinesMakeNoJobsAndABrokenSettingRollsTheTicketChangeBack)
{
    EXPECT_TRUE(send(KitchenEvent::orderCreated, {}).isEmpty());

    const QString route = addRoute(QStringLiteral("R"), addPrinter(QStringLiteral("P")));
    // This is valid JSON, but the printers are numbers instead of ids. Unlike text that is not
    // JSON at all, which counts as no setting, it raises an error.
    setRouteSettings(route, QStringLiteral(R"({"printers":[1,2]})"));
    const QString product = addProduct(QStringLiteral("Dish"), addCategory(QStringLiteral("C"), route));
    const AppDatabase* database = m_database.get();
    EXPECT_THROW(awaitTask(m_database->transaction([=](Connection& connection) {
                     // The change runs before the jobs are queued, so the error has something to
                     // undo. A wrong order here would let the last check pass without proving the
                     // rollback.
                     connection.execute(QStringLiteral("UPDATE products SET name = 'changed'"));
                     enqueueKitchenJobs(connection, *database,
                                        KitchenTicketRef{QStringLiteral("1"), std::nullopt,
                                                         QStringLiteral("TAKEAWAY"), std::nullopt,
                                                         std::nullopt},
                                        KitchenEvent::orderCreated, {item(product, QStringLiteral("Dish"))},
                                        5, std::nullopt);
                 })),
                 FormatError);
    // Both checks together show that the error left neither a job nor the product change behind.
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'changed'")).toInteger(), 0);
}
