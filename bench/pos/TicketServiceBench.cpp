// A dinner service through the ticket service: 2 000 tickets of 8 lines, each opened, its lines
// added one by one, sent to the kitchen and discounted; every second ticket then has its lines
// voided and is cancelled. Each operation is one transaction. Against it, raw sqlite3 writes the
// same rows, outbox entries, clock row and kitchen jobs with prepared statements, one
// transaction per operation, knowing every figure beforehand (no reads), its log checkpointed on a
// thread of its own as the application's is; and, for comparison without a goal, the same raw
// statements on a file whose log is never checkpointed (nor synced). Then the snapshot and
// pricing of a ticket of 200 lines against reading the same rows with raw SQL.
#include "../support/BenchGoals.h"
#include "../support/RawPragmas.h"
#include "../support/RunTask.h"
#include "../support/ServiceBenchProcess.h"
#include "core/money/MoneyMath.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/SystemClock.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/LockWait.h"
#include "data/WalCheckpointer.h"
#include "data/tables/AllTables.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/TicketSnapshotLoader.h"
#include "pos/TicketTransaction.h"
#include "printing/KitchenRouting.h"
#include "sync/SyncWriteContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// The turns in `main` step by 100, so this must stay a multiple of 100: with 2050 the last turn
// would still serve up to ticket 2100 while the rates divide by 2050. The printed "median of 20
// turns" is fixed text that holds for 2000 / 100.
constexpr int ticketCount = 2000;
// Also the number of products seeded, as every ticket takes each product once. The raw side's
// SENT_TO_KITCHEN payload has the count 8 written out as text and has to change together with
// this.
constexpr int linesPerTicket = 8;
constexpr int longTicketLines = 200;
constexpr int snapshotRounds = 300;

// Written by both sides as waiter, creator and event user, so the rows of the two carry the same
// text in these columns.
const QString userId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000u1");

// Gives each contestant a folder of its own under the temporary directory, so that no two share a
// database file or its log. `mkpath` also succeeds when the folder is already there.
QString folder(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path;
}

// Turns an sqlite3 return code into an exception. The message is read from the connection, so it
// has to be called before another call on `db` replaces the error.
void check(int rc, sqlite3* db)
{
    // Three codes count as success because one check serves all calls: OK comes from open, prepare
    // and exec, ROW and DONE from a step.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The menu and the floor both sides sell from: 8 products of one category routed to one kitchen
// printer, and 40 tables.
struct Menu
{
    // The raw side copies this id into its print jobs, where the service finds the route through
    // the product's category.
    QString routeId;
    QString categoryId;
    // Full rows as read back from the table, since both sides need the ids, names and prices of
    // the products and the raw side does no reads while it is timed.
    QList<Product> products;
    QStringList tables;
};

// Writes the whole menu in one transaction, parents first, because each later row holds the id of
// an earlier one: route, then its setting and category, then products; section, then tables. The
// body captures its arguments by reference, which works because `runTask` returns with the
// finished menu, while they are still alive.
Menu seedMenu(AppDatabase& database, SyncWriteContext& writer)
{
    std::function<Menu(Connection&)> body = [&](Connection& connection) {
        Menu menu;
        PrintRoutesCompanion route;
        route.name = QStringLiteral("Mutfak");
        menu.routeId = writer.recordUpsert(connection, database.printRoutes(), route);
        SettingsCompanion setting;
        // The setting is tied to the route by its key, which ends in the route's id, so the route
        // has to be written first.
        setting.key = QStringLiteral("print.route.") + menu.routeId;
        // The raw till writes the printer `p1` into its print jobs as a literal and uses these
        // same three event names. A change here needs the same change in `kitchenJob` and its
        // callers, or the two sides no longer write alike.
        setting.value = QStringLiteral(
            R"({"printers":["p1"],"events":["ORDER_CREATED","ORDER_UPDATED","ORDER_CANCELLED"]})");
        writer.recordUpsert(connection, database.settings(), setting);
        CategoriesCompanion category;
        category.name = QStringLiteral("Ana yemek");
        // The raw till repeats this rate as a literal 1000 in each ticket line it inserts.
        category.kdvRateBp = 1000;
        category.defaultPrintRouteId = menu.routeId;
        menu.categoryId = writer.recordUpsert(connection, database.categories(), category);
        for (int i = 0; i < linesPerTicket; ++i) {
            ProductsCompanion product;
            product.categoryId = menu.categoryId;
            product.name = QStringLiteral("Ürün %1").arg(i);
            // Prices run from 1500 for product 0 to 3250 for product 7, so a ticket with one of
            // each comes to 8 * 1500 + 250 * 28 = 19000.
            product.basePrice = 1500 + 250 * i;
            const QString id = writer.recordUpsert(connection, database.products(), product);
            // The row is read back so that it also holds the columns the companion left unset. The
            // result can be dereferenced because the row was written just above in the same
            // transaction.
            menu.products.append(*connection.selectOne(database.products(), u"WHERE id = ?", {id}));
        }
        SectionsCompanion section;
        section.name = QStringLiteral("Salon");
        const QString sectionId = writer.recordUpsert(connection, database.sections(), section);
        // The 40 is repeated as `i % 40` wherever a ticket picks its table; fewer tables here
        // would make those lookups run past the list.
        for (int i = 0; i < 40; ++i) {
            DiningTablesCompanion table;
            table.sectionId = sectionId;
            // Two digits padded with zeros: `M-01` for the first table, `M-40` for the last.
            table.name = QStringLiteral("M-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            menu.tables.append(writer.recordUpsert(connection, database.diningTables(), table));
        }
        return menu;
    };
    return runTask(database.transaction(std::move(body)));
}

// Unwraps a service result or throws its message, so a failed operation ends the benchmark instead
// of being timed as a quick success. The value is moved out, as the result is not used again.
template <typename T> T require(Result<T> result)
{
    if (!result.ok())
        throw std::runtime_error(result.error().turkish.toStdString());
    return std::move(result).value();
}

// The side under test: each operation goes through the service's asynchronous call and is waited
// for before the next begins, so the measured time includes the trip to the database worker and
// back.
class ServiceDinner
{
public:
    explicit ServiceDinner(const QString& path)
        : m_database(path)
        , m_writer(m_database, DeviceIdentity{newId(), newId()}, OutboxTarget::hub)
        , m_menu(seedMenu(m_database, m_writer))
        , m_service(m_database, m_writer)
    {
    }

    // Tickets [from, to); returns the milliseconds taken.
    double serve(int from, int to)
    {
        // The menu was seeded in the constructor, so the timer covers ticket operations alone. An
        // odd ticket takes 1 + 8 + 1 + 1 = 11 of them and an even one 9 more for the voids and the
        // cancellation: 1550 for a turn of 100 tickets.
        QElapsedTimer timer;
        timer.start();
        for (int i = from; i < to; ++i) {
            // Tables are handed out in rotation, so ticket 40 sits at the same table as ticket 0.
            // The index depends on `i` alone, which gives ticket `i` the same position on all
            // sides.
            const QString ticket =
                require(runTask(m_service.openTicket(TicketType::dineIn, userId, 2, m_menu.tables[i % 40])));
            // The ids of the new lines are kept because the voids below name the lines one by one.
            QStringList lines;
            for (const Product& product : m_menu.products)
                lines.append(require(runTask(m_service.addCartItem(std::nullopt, product, ticket, userId))));
            require(runTask(m_service.sendToKitchen(ticket, userId)));
            (void)runTask(m_service.setDiscount(ticket, Money(1000), std::nullopt, userId));
            // Even tickets go on to be voided and cancelled. A turn starts at a multiple of 100,
            // so each holds 50 of both sorts and the turns can be compared with one another.
            if (i % 2 != 0)
                continue;
            // Every line is voided by the full quantity it was added with, in a transaction of its
            // own, before the ticket is cancelled.
            for (const QString& line : lines)
                (void)runTask(m_service.correctItem(line, TicketItemKind::voided, Quantity(1000),
                                                    std::nullopt, userId));
            // Two failures are told apart here: `require` throws on an error result, and the test
            // catches a call that succeeded but did not cancel.
            if (!require(runTask(m_service.cancelTicket(ticket, userId))))
                throw std::runtime_error("not cancelled");
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

    const Menu& menu() const { return m_menu; }

private:
    // The order of these members matters: they are built from top to bottom, and the writer, the
    // menu and the service each use what stands above them. They are destroyed in reverse, so the
    // database goes last.
    AppDatabase m_database;
    SyncWriteContext m_writer;
    Menu m_menu;
    TicketService m_service;
};

// The same operations as the service's transaction bodies, each still its own transaction, but
// all of a turn run on the database worker in one job: the service's work without the hand-over
// between the UI thread and the worker.
class WorkerDinner
{
public:
    explicit WorkerDinner(const QString& path)
        : m_database(path)
        , m_writer(m_database, DeviceIdentity{newId(), newId()}, OutboxTarget::hub)
        , m_menu(seedMenu(m_database, m_writer))
    {
    }

    double serve(int from, int to)
    {
        // The whole turn is one job, timed from inside it, so neither the wait for the worker nor
        // the way back counts. Capturing `this` is fine as `serve` waits for the job to end.
        std::function<double(Connection&)> job = [this, from, to](Connection& connection) {
            // Runs one operation as the service would: a transaction of its own with a fresh
            // `TicketTransaction` on it. It passes on whatever the body returns, which is how the
            // ticket and line ids get out.
            const auto one = [&](auto body) {
                return connection.transaction([&](Connection& c) {
                    TicketTransaction tickets(c, m_database, m_writer);
                    return body(tickets);
                });
            };
            QElapsedTimer timer;
            timer.start();
            for (int i = from; i < to; ++i) {
                const QString ticket = one([&](TicketTransaction& t) {
                    return t.openTicket(TicketType::dineIn, userId, 2, m_menu.tables[i % 40]);
                });
                QStringList lines;
                for (const Product& product : m_menu.products)
                    lines.append(one([&](TicketTransaction& t) {
                        // This is the free function from the ticket operations, not the service's
                        // method of the same name. The optional arguments the service call leaves
                        // out are spelled out here, among them the quantity 1000.
                        return addCartItem(t, std::nullopt, product, ticket, userId, std::nullopt,
                                           Quantity(1000), {});
                    }));
                one([&](TicketTransaction& t) { return sendToKitchen(t, ticket, userId); });
                one([&](TicketTransaction& t) {
                    setTicketDiscount(t, ticket, Money(1000), std::nullopt, userId, std::nullopt,
                                      std::nullopt);
                    // A placeholder for `one` to pass on; its value is not read.
                    return 0;
                });
                // The same split as in `ServiceDinner::serve`. All `serve` methods must skip the
                // same tickets, or the ratios compare different work.
                if (i % 2 != 0)
                    continue;
                for (const QString& line : lines)
                    one([&](TicketTransaction& t) {
                        correctItem(t, line, TicketItemKind::voided, Quantity(1000), std::nullopt, userId,
                                    true, std::nullopt);
                        return 0;
                    });
                one([&](TicketTransaction& t) { return t.cancelTicket(ticket, userId); });
            }
            return double(timer.nsecsElapsed()) / 1e6;
        };
        return runTask(m_database.run(std::move(job)));
    }

private:
    AppDatabase m_database;
    SyncWriteContext m_writer;
    Menu m_menu;
};

// The same writes as raw sqlite3: full rows from what the till already knows.
class RawTill
{
public:
    // Durability as the application's file has it (`checkpointed`): the log copied into the
    // database file, with the syncs that takes, on a thread of its own as the application's
    // writer does, and the connection waiting for the lock that thread takes to restart the log.
    // Without it the log only grows and is never synced: the raw statements alone.
    enum class Log
    {
        // Needs the checkpointer thread and a connection that waits for locks, both set up in the
        // constructor.
        checkpointed,
        neverCheckpointed
    };

    // Opens a file whose schema and menu rows already exist; `menu` must be the one written into
    // that file, as its ids go into the new rows.
    RawTill(const QString& file, Menu menu, Log log)
        : m_menu(std::move(menu))
    {
        check(sqlite3_open(file.toUtf8().constData(), &m_db), m_db);
        check(setRawPragmasAsTheAppDoes(m_db), m_db);
        // Returning here leaves `m_checkpoints` null, which `checkpoints` and the destructor both
        // accept. With no second thread on the file, the lock wait set below is not needed either.
        if (log == Log::neverCheckpointed)
            return;
        m_checkpoints = WalCheckpointer::attach(m_db);
        if (!m_checkpoints)
            throw std::runtime_error("no checkpointer for the raw file");
        // The checkpointer's thread can hold the lock when a transaction wants to write. Without a
        // wait, SQLite would answer busy, which `check` turns into an exception that ends the run.
        waitForLocksInShortSteps(m_db, std::chrono::milliseconds(5000));
    }
    // The order matters: statements are finalized first, since `sqlite3_close` refuses a
    // connection that still has some, and the checkpointer attached to the connection goes before
    // the connection does. `m_inserts` and `m_updates` hold the same pointers as `m_statements`,
    // so finalizing those as well would free them twice.
    ~RawTill()
    {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_checkpoints.reset();
        sqlite3_close(m_db);
    }

    // All zeros for the till without a checkpointer.
    [[nodiscard]] WalCheckpointer::Counts checkpoints() const
    {
        return m_checkpoints ? m_checkpoints->counts() : WalCheckpointer::Counts{};
    }

    // Tickets [from, to); returns the milliseconds taken.
    double serve(int from, int to)
    {
        // Mirrors `ServiceDinner::serve` operation by operation. Each `begin` and `commit` pair
        // stands for one service call, so 100 tickets are 1550 transactions here too; merging two
        // of them would give the raw side fewer commits for the same work.
        QElapsedTimer timer;
        timer.start();
        for (int i = from; i < to; ++i) {
            begin();
            // Kept as the full row for the life of the ticket: later updates write their changes
            // back into it, so each outbox entry can carry the complete ticket without a read. The
            // number is padded to six digits, `K1-000001` for `i` = 0.
            ValueMap ticket = insert(
                m_tickets,
                {{QStringLiteral("ticket_no"), QStringLiteral("K1-%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral("type"), QStringLiteral("DINE_IN")},
                 {QStringLiteral("table_id"), m_menu.tables[i % 40]},
                 {QStringLiteral("waiter_id"), userId},
                 {QStringLiteral("guest_count"), 2},
                 {QStringLiteral("status"), QStringLiteral("OPEN")},
                 {QStringLiteral("opened_at"), now()}});
            const QString ticketId = ticket.value(u"id").toText();
            // The payload is fixed text for every ticket; what varies with the table is the
            // `table_id` column above.
            event(ticketId, "OPENED", QStringLiteral(R"({"table":"M-01","guests":2})"));
            commit();

            QList<ValueMap> lines;
            qint64 subtotal = 0;
            for (const Product& product : m_menu.products) {
                begin();
                // The returned row is kept, with its generated id, for the kitchen update and the
                // void that follow.
                lines.append(insert(m_items, {{QStringLiteral("ticket_id"), ticketId},
                                              {QStringLiteral("product_id"), product.id},
                                              {QStringLiteral("product_name_snapshot"), product.name},
                                              {QStringLiteral("unit_price"), product.basePrice},
                                              {QStringLiteral("quantity"), 1000},
                                              {QStringLiteral("kdv_rate_bp"), 1000},
                                              {QStringLiteral("created_by"), userId}}));
                // Quantity 1000 counts as one piece, so a line adds exactly its base price: 1500
                // after the first line, 3250 after the second, 19000 after the eighth.
                subtotal += product.basePrice;
                // Written with every line, inside the line's transaction, so each added line costs
                // two row writes, two outbox entries and one clock write.
                totals(ticket, subtotal, 0);
                commit();
            }

            begin();
            // One stamp for the whole order: all eight lines and the print job carry the same
            // time.
            const qint64 sentAt = now();
            QList<KitchenItemPayload> items;
            // By reference, since `update` stores the new status and stamps in the row, and
            // `lines` is read again when the lines are voided.
            for (ValueMap& line : lines) {
                update(m_items, line,
                       {{QStringLiteral("kitchen_status"), QStringLiteral("SENT")},
                        {QStringLiteral("sent_at"), sentAt}});
                items.append(payloadOf(line, false));
            }
            kitchenJob(ticket, "ORDER_CREATED", items, sentAt);
            event(ticketId, "SENT_TO_KITCHEN", QStringLiteral(R"({"count":8})"));
            commit();

            begin();
            // The null `ticket_item_id` makes this a discount on the ticket and not on one of its
            // lines.
            insert(m_discounts, {{QStringLiteral("ticket_id"), ticketId},
                                 {QStringLiteral("ticket_item_id"), SqlValue()},
                                 {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                 {QStringLiteral("value"), 1000}});
            insert(m_audits, {{QStringLiteral("user_id"), userId},
                              {QStringLiteral("action"), QStringLiteral("payment.discount")},
                              {QStringLiteral("entity_type"), QStringLiteral("ticket")},
                              {QStringLiteral("entity_id"), ticketId}});
            // With the menu's prices this writes subtotal 19000, discount 1000 and total 18000.
            totals(ticket, subtotal, 1000);
            commit();
            if (i % 2 != 0)
                continue;

            for (qsizetype k = 0; k < lines.size(); ++k) {
                begin();
                const ValueMap& line = lines[k];
                const QString lineId = line.value(u"id").toText();
                // A void leaves the sold line as it is and adds a second line of kind VOID that
                // points back to it through `source_item_id`. Product, name and price are copied
                // from the sold line.
                const ValueMap correction = insert(
                    m_items, {{QStringLiteral("ticket_id"), ticketId},
                              {QStringLiteral("product_id"), line.value(u"product_id")},
                              {QStringLiteral("product_name_snapshot"), line.value(u"product_name_snapshot")},
                              {QStringLiteral("unit_price"), line.value(u"unit_price")},
                              {QStringLiteral("quantity"), 1000},
                              {QStringLiteral("kdv_rate_bp"), 1000},
                              {QStringLiteral("kind"), QStringLiteral("VOID")},
                              {QStringLiteral("kitchen_status"), QStringLiteral("SENT")},
                              {QStringLiteral("created_by"), userId},
                              {QStringLiteral("source_item_id"), lineId}});
                insert(m_audits, {{QStringLiteral("user_id"), userId},
                                  {QStringLiteral("action"), QStringLiteral("item.void")},
                                  {QStringLiteral("entity_type"), QStringLiteral("ticket_item")},
                                  {QStringLiteral("entity_id"), correction.value(u"id")},
                                  {QStringLiteral("payload_json"),
                                   QStringLiteral(R"({"sourceItemId":"%1","quantity":1000})").arg(lineId)}});
                event(ticketId, "ITEM_VOID",
                      QStringLiteral(R"({"itemId":"%1","quantity":1000})").arg(lineId));
                // The running subtotal stands in for the pricing the service has to work out: the
                // first void takes 19000 down to 17500, the last one takes 3250 down to 0.
                subtotal -= line.value(u"unit_price").toInteger();
                // The discount is capped at what is left, so the total does not go below zero: at
                // a subtotal of 3250 it is still 1000, and after the last void min(1000, 0) gives
                // 0.
                totals(ticket, subtotal, std::min<qint64>(1000, subtotal));
                // Voiding the eighth line leaves nothing to cook, so that job says the order is
                // cancelled; the seven before it are updates. Each job lists just the line being
                // voided, marked as cancelled.
                const bool last = k == lines.size() - 1;
                kitchenJob(ticket, last ? "ORDER_CANCELLED" : "ORDER_UPDATED", {payloadOf(line, true)},
                           now());
                commit();
            }
            begin();
            update(m_tickets, ticket,
                   {{QStringLiteral("status"), QStringLiteral("CANCELLED")},
                    {QStringLiteral("closed_at"), now()}});
            // No payload here, which `event` stores as a database null.
            event(ticketId, "CANCELLED", std::nullopt);
            commit();
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    static qint64 now() { return SystemClock().nowMs(); }
    void exec(const char* sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), m_db); }
    // A plain BEGIN takes no lock in SQLite; the write lock comes with the first insert or update
    // after it, and that is where a wait for the checkpointer can fall.
    void begin() { exec("BEGIN"); }
    // Stores the last clock value in its single row, id 1, before committing, so clock and rows
    // become durable together. A transaction may draw several values but writes the clock once:
    // opening a ticket draws two, for the ticket and its event, and stores the second.
    void commit()
    {
        sqlite3_stmt* clock =
            prepare(QStringLiteral(R"(INSERT INTO "hlc_state" ("id", "last_hlc") VALUES (1, ?) )"
                                   R"(ON CONFLICT ("id") DO UPDATE SET "last_hlc" = excluded."last_hlc")"));
        bindText(clock, 1, m_lastHlc);
        step(clock);
        exec("COMMIT");
    }
    // Hands out one statement per SQL text, prepared at its first use and owned by `m_statements`
    // until the destructor. Callers must be done with a statement before asking for the same text
    // again, as they get the same one.
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt*& statement = m_statements[sql];
        if (!statement)
            check(sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT,
                                     &statement, nullptr),
                  m_db);
        return statement;
    }
    // The reset makes the statement ready for its next use: SQLite rejects new bindings on a
    // statement that was stepped and not reset.
    void step(sqlite3_stmt* statement)
    {
        check(sqlite3_step(statement), m_db);
        sqlite3_reset(statement);
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The UTF-8 buffer is gone when this returns,
    // before the statement is stepped.
    void bindText(sqlite3_stmt* statement, int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // Kinds other than null, integer and bool are bound as their text. Indexes start at 1, as
    // sqlite3 counts parameters.
    void bind(sqlite3_stmt* statement, int index, const SqlValue& value)
    {
        switch (value.kind()) {
        case SqlValue::Kind::Null:
            sqlite3_bind_null(statement, index);
            break;
        case SqlValue::Kind::Integer:
            sqlite3_bind_int64(statement, index, value.integer());
            break;
        case SqlValue::Kind::Bool:
            sqlite3_bind_int(statement, index, value.boolean() ? 1 : 0);
            break;
        default:
            bindText(statement, index, value.toText());
        }
    }
    // Each inserted or updated row draws one value. An even ticket draws 64 and an odd one 30, so
    // the full run draws 94 000 and the counter starts again at 0 once, after 65535. The last
    // value is kept for `commit`.
    QString nextHlc()
    {
        m_lastHlc = HlcTimestamp(now(), (m_counter++) % 65536, m_device).toString();
        return m_lastHlc;
    }
    // Queues the change with the complete row as JSON, not just the changed columns. It has to run
    // after the row holds its final values, as id, clock value and time are taken from it.
    void outbox(const TableDefinition& table, const ValueMap& row, const char* op)
    {
        sqlite3_stmt* statement = prepare(QStringLiteral(
            R"(INSERT INTO "outbox" ("change_id", "table_name", "row_id", "op", "hlc", "payload_json", )"
            R"("target", "created_at") VALUES (?, ?, ?, ?, ?, ?, 'HUB', ?))"));
        bindText(statement, 1, newId());
        bindText(statement, 2, table.actualTableName());
        bindText(statement, 3, row.value(u"id").toText());
        bindText(statement, 4, QString::fromLatin1(op));
        bindText(statement, 5, row.value(u"hlc").toText());
        bindText(statement, 6, QString::fromUtf8(row.toJsonText()));
        sqlite3_bind_int64(statement, 7, row.value(u"updated_at").toInteger());
        step(statement);
    }
    // A new row with every column: the given values, else the defaults, else null.
    ValueMap insert(const TableDefinition& table, const ValueMap& given)
    {
        // One stamp for both times, so a new row has `created_at` equal to `updated_at`.
        const qint64 stamp = now();
        ValueMap envelope{
            {QStringLiteral("id"), newId()},       {QStringLiteral("branch_id"), m_branch},
            {QStringLiteral("created_at"), stamp}, {QStringLiteral("updated_at"), stamp},
            {QStringLiteral("hlc"), nextHlc()},    {QStringLiteral("origin_device_id"), m_device}};
        ValueMap row;
        for (const ColumnDefinition& column : columnsOf(table)) {
            SqlValue value;
            // The envelope is looked up first, so a caller cannot override id, branch, times,
            // clock value or device through `given`. A column found in neither place and without a
            // default keeps the empty value, a null.
            if (const SqlValue* own = envelope.find(column.name))
                value = *own;
            else if (const SqlValue* set = given.find(column.name))
                value = *set;
            else if (column.defaultValue)
                value = *column.defaultValue;
            row.append(column.name, value);
        }
        // The reference stays valid across `prepare`, which adds to `m_statements` and not to this
        // hash. One statement per table is enough because every insert names all columns, in the
        // table's order.
        sqlite3_stmt*& statement = m_inserts[table.actualTableName()];
        if (!statement) {
            QStringList names;
            QStringList marks;
            for (const auto& [name, value] : row) {
                names << QLatin1Char('"') + name + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            statement = prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                    .arg(table.actualTableName(), names.join(u','), marks.join(u',')));
        }
        int index = 0;
        // The row was filled in the order of the table's columns, the order in which the names
        // were joined, so position and column agree.
        for (const auto& [name, value] : row)
            bind(statement, ++index, value);
        step(statement);
        outbox(table, row, "UPSERT");
        return row;
    }
    // Keeps the definitions per table, so the list is built at the first insert and not for each
    // row. The reference holds until another table is added to the hash.
    const QList<ColumnDefinition>& columnsOf(const TableDefinition& table)
    {
        QList<ColumnDefinition>& columns = m_columns[table.actualTableName()];
        if (columns.isEmpty())
            columns = table.columns();
        return columns;
    }
    // Changes the row in the database and in the caller's copy alike. `row` must be complete, with
    // its `id`, because the outbox entry is made from it.
    void update(const TableDefinition& table, ValueMap& row, const ValueMap& changes)
    {
        ValueMap all = changes;
        all.append(QStringLiteral("updated_at"), now());
        all.append(QStringLiteral("hlc"), nextHlc());
        all.append(QStringLiteral("origin_device_id"), m_device);
        // The key is the table followed by each column written, since the SQL depends on both:
        // tickets are updated with their totals and with their closing status, and these need
        // different statements.
        QString key = table.actualTableName();
        for (const auto& [name, value] : all) {
            key += QLatin1Char('|') + name;
            row.insert(name, value);
        }
        sqlite3_stmt*& statement = m_updates[key];
        if (!statement) {
            QStringList sets;
            for (const auto& [name, value] : all)
                sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
            statement = prepare(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?")
                                    .arg(table.actualTableName(), sets.join(u',')));
        }
        int index = 0;
        for (const auto& [name, value] : all)
            bind(statement, ++index, value);
        // The id fills the last placeholder, the one in the WHERE clause, after all the SET
        // values.
        bind(statement, ++index, row.value(u"id"));
        step(statement);
        outbox(table, row, "UPSERT");
    }
    // The total is derived here from the two figures, so callers have to cap the discount
    // themselves.
    void totals(ValueMap& ticket, qint64 subtotal, qint64 discount)
    {
        update(m_tickets, ticket,
               {{QStringLiteral("subtotal"), subtotal},
                {QStringLiteral("discount_total"), discount},
                {QStringLiteral("total"), subtotal - discount},
                {QStringLiteral("paid_total"), 0}});
    }
    void event(const QString& ticketId, const char* type, const std::optional<QString>& payload)
    {
        insert(m_events, {{QStringLiteral("ticket_id"), ticketId},
                          {QStringLiteral("type"), QString::fromLatin1(type)},
                          {QStringLiteral("user_id"), userId},
                          {QStringLiteral("payload_json"), payload ? SqlValue(*payload) : SqlValue()}});
    }
    // Static because it reads nothing but the line. The quantity is fixed at 1000, as both the
    // sold lines and their voids have it.
    static KitchenItemPayload payloadOf(const ValueMap& line, bool cancelled)
    {
        KitchenItemPayload item;
        item.productId = line.value(u"product_id").toText();
        item.name = line.value(u"product_name_snapshot").toText();
        item.quantity = 1000;
        item.cancelled = cancelled;
        return item;
    }
    // Print jobs bypass `insert`: they get no clock value and no outbox entry, so they add one row
    // write to the transaction and nothing to the sync work.
    void kitchenJob(const ValueMap& ticket,
                    const char* event,
                    const QList<KitchenItemPayload>& items,
                    qint64 sentAt)
    {
        const KitchenTicketRef ref{ticket.value(u"ticket_no").toText(), ticket.value(u"table_id").toText(),
                                   QStringLiteral("DINE_IN"), std::nullopt, std::nullopt};
        // Built with the application's own function, so both sides pay for the same JSON. The
        // table name is fixed text, which spares a lookup by id.
        const QByteArray payload = kitchenPayloadJson(ref, QStringLiteral("M-01"), QString::fromLatin1(event),
                                                      items, sentAt, userId);
        sqlite3_stmt* statement = prepare(QStringLiteral(
            R"(INSERT INTO "print_jobs" ("id", "route_id", "printer_id", "kind", )"
            R"("payload_json", "created_at", "updated_at") VALUES (?, ?, 'p1', 'KITCHEN', ?, ?, ?))"));
        bindText(statement, 1, newId());
        bindText(statement, 2, m_menu.routeId);
        bindText(statement, 3, QString::fromUtf8(payload));
        sqlite3_bind_int64(statement, 4, sentAt);
        sqlite3_bind_int64(statement, 5, sentAt);
        step(statement);
    }

    Menu m_menu;
    sqlite3* m_db = nullptr;
    std::unique_ptr<WalCheckpointer> m_checkpoints;
    // Owns every prepared statement, by its SQL text; the two hashes below borrow from it.
    QHash<QString, sqlite3_stmt*> m_statements;
    QHash<QString, sqlite3_stmt*> m_inserts; // by table
    QHash<QString, sqlite3_stmt*> m_updates; // by table and columns
    QHash<QString, QList<ColumnDefinition>> m_columns;
    QString m_device = newId();
    QString m_branch = newId();
    // Written by `nextHlc` and read by `commit`. It carries over from one transaction to the next.
    QString m_lastHlc;
    int m_counter = 0;
    TicketsTable m_tickets;
    TicketItemsTable m_items;
    TicketDiscountsTable m_discounts;
    TicketEventsTable m_events;
    AuditLogsTable m_audits;
};

// The raw side's file gets the same schema and menu, written by the access layer and closed.
Menu preparedRawFile(const QString& path)
{
    // The database object lives just for this function, so the raw connection later opens a file
    // that nobody else is writing.
    AppDatabase database(path);
    SyncWriteContext writer(database, DeviceIdentity{newId(), newId()}, OutboxTarget::hub);
    Menu menu = seedMenu(database, writer);
    database.closeAndWait(); // no event loop waits on this thread
    return menu;
}

// --- The snapshot of a long ticket ---

QString longTicket(AppDatabase& database, SyncWriteContext& writer, const Menu& menu)
{
    // Builds everything in one transaction, as this part is not timed. The order follows a real
    // ticket: lines with their extras, kitchen, gifts, discount, payments.
    std::function<QString(Connection&)> body = [&](Connection& connection) {
        TicketTransaction tickets(connection, database, writer);
        const QString ticket = tickets.openTicket(TicketType::dineIn, userId, 4, menu.tables.first());
        QStringList lines;
        for (int i = 0; i < longTicketLines; ++i) {
            const Product& product = menu.products[i % menu.products.size()];
            // The lines differ so that pricing has varied input: quantities go 1000, 1500, 2000
            // and round again, and every fifth line, 40 in all, carries a note.
            lines.append(addExternalItem(
                tickets, ticket, product.id, product.name, Quantity(1000 + 500 * (i % 3)),
                Money(product.basePrice), userId, std::nullopt,
                i % 5 == 0 ? std::optional<QString>(QStringLiteral("az tuzlu")) : std::nullopt));
            // Every fourth line gets an extra, which makes 50 modifier rows for the snapshot to
            // match to their lines.
            if (i % 4 == 0) {
                TicketItemModifiersCompanion extra;
                extra.ticketItemId = lines.last();
                extra.modifierId = QStringLiteral("m");
                extra.nameSnapshot = QStringLiteral("Ekstra");
                extra.priceDelta = 150;
                writer.recordUpsert(connection, database.ticketItemModifiers(), extra);
            }
        }
        sendToKitchen(tickets, ticket, userId);
        for (int i = 0; i < longTicketLines; i += 10)
            correctItem(tickets, lines[i], TicketItemKind::gift, Quantity(500), std::nullopt, userId, true,
                        std::nullopt);
        setTicketDiscount(tickets, ticket, std::nullopt, std::nullopt, userId, 500, std::nullopt);
        for (int p = 0; p < 3; ++p) {
            PaymentsCompanion payment;
            payment.ticketId = ticket;
            payment.methodId = QStringLiteral("cash");
            payment.amount = 10000;
            payment.userId = userId;
            const QString paymentId = writer.recordUpsert(connection, database.payments(), payment);
            for (int a = 0; a < 5; ++a) {
                PaymentItemAllocationsCompanion allocation;
                allocation.paymentId = paymentId;
                allocation.ticketItemId = lines[p * 5 + a];
                allocation.quantity = 1000;
                allocation.amount = 2000;
                writer.recordUpsert(connection, database.paymentItemAllocations(), allocation);
            }
        }
        return ticket;
    };
    return runTask(database.transaction(std::move(body)));
}

// Every column of every row of the ticket, read with prepared statements.
std::size_t rawRead(sqlite3* db, const std::vector<sqlite3_stmt*>& statements, const QByteArray& ticketId)
{
    // A running sum that depends on every value read and is printed at the end, so the reads
    // cannot be dropped as unused. An integer 1500 adds 1, the text `OPEN` adds 4, a null adds
    // nothing.
    std::size_t values = 0;
    for (sqlite3_stmt* statement : statements) {
        // SQLITE_STATIC spares the copy, and so requires the caller to keep `ticketId` alive and
        // unchanged as long as the statements are stepped.
        sqlite3_bind_text(statement, 1, ticketId.constData(), int(ticketId.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    values += std::size_t(sqlite3_column_int64(statement, c) != 0);
                    break;
                case SQLITE_TEXT:
                    // The text is turned into a `QString`, so the raw side also pays for the
                    // decoding that a Qt program needs.
                    values +=
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                          sqlite3_column_bytes(statement, c))
                            .size();
                    break;
                default:
                    break;
                }
            }
        }
        // The loop ends on any code but ROW; this tells a finished read from a failed one.
        check(rc, db);
        sqlite3_reset(statement);
    }
    return values;
}

// Times one load of the long ticket in three ways on the same file: through the service, on the
// worker alone, and with raw reads. The worker's median is what is reported against the goal, so
// the cost of switching threads is printed but not judged.
void snapshots(const QTemporaryDir& dir)
{
    const QString path = folder(dir, "snapshot");
    AppDatabase database(path);
    SyncWriteContext writer(database, DeviceIdentity{newId(), newId()}, OutboxTarget::hub);
    const Menu menu = seedMenu(database, writer);
    const QString ticket = longTicket(database, writer, menu);
    TicketService service(database, writer);

    // A second connection to the file that `database` still has open. The ticket was committed
    // before this, so its reads see all of it.
    sqlite3* db = nullptr;
    ::check(sqlite3_open(AppDatabase::resolveFilePath(path).toUtf8().constData(), &db), db);
    std::vector<sqlite3_stmt*> statements;
    // Six reads, one for each table the ticket is spread over. All take the ticket's id as their
    // one parameter, even where `?1` sits in a subquery, so `rawRead` can bind them alike.
    for (const char* sql :
         {"SELECT * FROM tickets WHERE id = ?1",
          "SELECT * FROM ticket_items WHERE ticket_id = ?1 AND deleted_at IS NULL ORDER BY created_at, id",
          "SELECT * FROM ticket_item_modifiers WHERE deleted_at IS NULL AND ticket_item_id IN (SELECT id "
          "FROM "
          "ticket_items WHERE ticket_id = ?1 AND deleted_at IS NULL)",
          "SELECT * FROM ticket_discounts WHERE ticket_id = ?1 AND deleted_at IS NULL",
          "SELECT * FROM payments WHERE ticket_id = ?1 AND deleted_at IS NULL AND status = 'OK' ORDER BY "
          "created_at",
          "SELECT * FROM payment_item_allocations WHERE deleted_at IS NULL AND payment_id IN (SELECT id FROM "
          "payments "
          "WHERE ticket_id = ?1 AND deleted_at IS NULL AND status = 'OK')"}) {
        sqlite3_stmt* statement = nullptr;
        ::check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db);
        statements.push_back(statement);
    }
    // Must outlive the rounds below, because the statements are bound to these bytes without a
    // copy.
    const QByteArray id = ticket.toUtf8();

    // Taking turns, one load each, so that a busy machine slows both alike.
    // Per round: the snapshot through the service's asynchronous call, the same load timed on the
    // database worker alone (the snapshot and pricing work), and the raw reads.
    Money check = Money::zero;
    std::size_t read = 0;
    std::vector<double> ours;
    std::vector<double> onWorker;
    std::vector<double> raw;
    QElapsedTimer timer;
    for (int i = 0; i < snapshotRounds; ++i) {
        timer.start();
        // The totals are added up and printed, so each load has to deliver a priced ticket.
        check = check + runTask(service.loadTicketSnapshot(ticket))->totals.total();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The timer runs inside the job, so waiting for the worker is left out. The job takes its
        // own copy of the ticket id.
        std::function<double(Connection&)> alone = [&database, ticket](Connection& connection) {
            QElapsedTimer worker;
            worker.start();
            const std::optional<TicketSnapshot> loaded = loadTicketSnapshot(connection, database, ticket);
            const double ms = double(worker.nsecsElapsed()) / 1e6;
            // A load that finds no ticket gives -1, which would show as a negative time and not as
            // a fast one.
            return loaded ? ms : -1.0;
        };
        onWorker.push_back(runTask(database.run(std::move(alone))));
        timer.start();
        read += rawRead(db, statements, id);
        raw.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (sqlite3_stmt* statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);

    std::printf("Snapshot and pricing of a ticket of %d lines, %d times (checks %s, %zu)\n", longTicketLines,
                snapshotRounds, qPrintable(check.toString()), read);
    const double oursMedian = median(ours);
    const double workerMedian = median(onWorker);
    const double rawMedian = median(raw);
    std::printf("  median load on the database worker %6.3f ms   raw sqlite3 reads %6.3f ms   %4.2fx\n",
                workerMedian, rawMedian, workerMedian / rawMedian);
    std::printf(
        "  median load through the service's asynchronous call %6.3f ms (%4.2fx; the rest is the hand-over "
        "between the two threads)\n",
        oursMedian, oursMedian / rawMedian);
    reportResult(benchGoals::ticketSnapshot, workerMedian, rawMedian, "ms");
}

} // namespace

// Builds all four contestants before the first turn, so that opening files and seeding menus stays
// out of the times, then lets them take turns and ends with the snapshot measure.
int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the temporary folder has to outlast the databases
    // opened in it.
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    // "snapshot": the second measure alone.
    if (argc > 1 && qstrcmp(argv[1], "snapshot") == 0) {
        snapshots(dir);
        return 0;
    }
    // The two sides take turns, 100 tickets at a time, so that a busy machine slows both alike.
    ServiceDinner service(folder(dir, "service"));
    WorkerDinner worker(folder(dir, "worker"));
    const QString rawPath = folder(dir, "raw");
    // `preparedRawFile` is an argument, so it has written and closed the file before the
    // constructor opens it.
    RawTill raw(AppDatabase::resolveFilePath(rawPath), preparedRawFile(rawPath), RawTill::Log::checkpointed);
    const QString bareRawPath = folder(dir, "raw-never-checkpointed");
    RawTill bareRaw(AppDatabase::resolveFilePath(bareRawPath), preparedRawFile(bareRawPath),
                    RawTill::Log::neverCheckpointed);
    double serviceMs = 0;
    double workerMs = 0;
    double rawMs = 0;
    double bareRawMs = 0;
    std::vector<double> ratios;
    std::vector<double> workerRatios;
    // Twenty turns of 100 tickets. All four get the same range, so ticket `i` has the same table
    // and the same fate everywhere.
    for (int from = 0; from < ticketCount; from += 100) {
        const double ours = service.serve(from, from + 100);
        const double bodies = worker.serve(from, from + 100);
        const double theirs = raw.serve(from, from + 100);
        bareRawMs += bareRaw.serve(from, from + 100);
        serviceMs += ours;
        workerMs += bodies;
        rawMs += theirs;
        // The share of the service's time that raw sqlite3 needs: 40 ms against 100 ms gives 0.4,
        // printed as 40 %. The median over the turns keeps one disturbed turn from moving the
        // figure, unlike the ratio of the sums printed beside it.
        ratios.push_back(theirs / ours);
        workerRatios.push_back(theirs / bodies);
    }
    std::printf(
        "Dinner service: %d tickets of %d lines opened, sent, discounted, half voided and cancelled\n",
        ticketCount, linesPerTicket);
    std::printf("  through the ticket service %8.0f ms   raw sqlite3 %8.0f ms   %5.1f %%, median of 20 turns "
                "%5.1f %%\n",
                serviceMs, rawMs, 100.0 * rawMs / serviceMs, 100.0 * median(ratios));
    // Shows whether the raw side's checkpointer did its work: with no checkpoints or with an
    // error, its time would lack the cost the comparison is meant to include.
    const WalCheckpointer::Counts rawCheckpoints = raw.checkpoints();
    std::printf("  raw side's log: %lld checkpoints, %lld truncations, last error %d\n",
                static_cast<long long>(rawCheckpoints.checkpoints),
                static_cast<long long>(rawCheckpoints.truncations), rawCheckpoints.lastError);
    std::printf("  its transaction bodies on the worker %8.0f ms   %5.1f %%, median of 20 turns %5.1f %%\n",
                workerMs, 100.0 * rawMs / workerMs, 100.0 * median(workerRatios));
    std::printf("  raw sqlite3 whose log is never checkpointed %8.0f ms   %5.1f %%\n", bareRawMs,
                100.0 * bareRawMs / serviceMs);
    // A rate: tickets a second, so that a share of raw reads as the goal does.
    reportResult(benchGoals::ticketDinner, ticketCount / (serviceMs / 1e3), ticketCount / (rawMs / 1e3),
                 "tickets/s");
    // Marked as having no goal, so this row is there for comparison.
    constexpr BenchGoal neverCheckpointedRow{"ticket_service_bench",
                                             "dinner service vs raw whose log is never checkpointed",
                                             BenchGoal::none, 0, true};
    reportResult(neverCheckpointedRow, ticketCount / (serviceMs / 1e3), ticketCount / (bareRawMs / 1e3),
                 "tickets/s");
    snapshots(dir);
    return 0;
}
