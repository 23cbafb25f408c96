/*
 * Gives each test a fresh on-disk store and short synchronous helpers over it. The helpers run
 * coroutines to their end through awaitTask, so test bodies read as straight-line code. Setup rows
 * and simulated outside changes go through the write context, while tickets are opened and filled
 * through the ticket service; both work on the same database. Until SetUp has run, the database,
 * writer and service are null and no helper that touches them may be called.
 */
#pragma once

// A real database file, a hand-driven clock, the write context of one device and the ticket
// service over them, with a small menu and floor to sell from.
#include "core/errors/Result.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AllTables.h"
#include "pos/TicketService.h"
#include "pos/TicketSnapshot.h"
#include "printing/KitchenItemPayload.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// One kitchen print job as stored.
struct KitchenJob
{
    QString ticketNo;
    QString event;
    // A stored payload without this key also gives 0, because QJsonValue::toInteger falls back to
    // 0.
    qint64 sentAt = 0;
    QList<KitchenItemPayload> items;
};

class PosFixture : public testing::Test
{
protected:
    // A derived fixture must call this before building anything on the database or the writer. If
    // the temporary directory is invalid, the assertion returns at once, so no database is opened,
    // and GoogleTest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        // The writer takes the database, and the service takes both, so this order is fixed.
        // Seeding comes last because it writes through m_writer.
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{deviceId, branchId},
                                                      OutboxTarget::hub, m_clock);
        m_service = std::make_unique<TicketService>(*m_database, *m_writer);
        seedMenuAndFloor();
    }

    // Unwraps an operation that must succeed.
    template <typename T> T ok(QCoro::Task<Result<T>> task)
    {
        Result<T> result = awaitTask(std::move(task));
        // Throws instead of asserting, because ASSERT_* can be used only in functions that return
        // void. GoogleTest reports the exception as a failure of the running test, with the
        // operation's own message.
        if (!result.ok())
            throw std::runtime_error(result.error().turkish.toStdString());
        return std::move(result).value();
    }
    // Result<void> would also match the template with T = void; overload resolution prefers this
    // non-template version, which has no value to unwrap.
    void ok(QCoro::Task<Result<void>> task)
    {
        const Result<void> result = awaitTask(std::move(task));
        if (!result.ok())
            throw std::runtime_error(result.error().turkish.toStdString());
    }
    // The code of a refusal; empty when the operation succeeded.
    template <typename T> QString refusal(QCoro::Task<Result<T>> task)
    {
        // Success maps to an empty string, so comparing with an expected code also fails when an
        // operation that should be refused goes through.
        const Result<T> result = awaitTask(std::move(task));
        return result.ok() ? QString() : result.error().code;
    }

    // Leave the id out to create a row, or pass one to change an existing row, as setStatus does.
    // The returned id is what product() and portion() use to find the row again.
    QString write(const TableDefinition& table, ValueMap values, std::optional<QString> id = std::nullopt)
    {
        return awaitTask(m_writer->recordUpsert(table, std::move(values), std::move(id)));
    }
    // Reads the database directly, past the ticket service, so a test sees the rows as they are
    // stored.
    QList<ResultRow> query(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->query(sql, std::move(params)));
    }
    SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params)));
    }
    // Counts the whole table without a filter, so a test interested in one action has to compare
    // the counts before and after it.
    qint64 outboxCount() { return value(QStringLiteral("SELECT COUNT(*) FROM outbox")).toInteger(); }
    TicketSnapshot snapshot(const QString& ticketId)
    {
        // An unknown id gives an empty optional; throwing here stops the test with a clear message
        // instead of dereferencing it.
        std::optional<TicketSnapshot> loaded = awaitTask(m_service->loadTicketSnapshot(ticketId));
        if (!loaded)
            throw std::runtime_error("no such ticket");
        return std::move(*loaded);
    }
    QString openTable(const QString& tableId, int guests = 2)
    {
        return ok(m_service->openTicket(TicketType::dineIn, userId, guests, tableId));
    }
    QString openTakeaway() { return ok(m_service->openTicket(TicketType::takeaway, userId)); }
    // Quantities are in thousandths: the default 1000 is one piece, and 1500 would be one and a
    // half.
    QString add(const QString& ticketId, const Product& product, qint64 milli = 1000)
    {
        return ok(
            m_service->addCartItem(std::nullopt, product, ticketId, userId, std::nullopt, Quantity(milli)));
    }
    // Sets a status as a change from another device would.
    void setStatus(const QString& ticketId, const QString& status)
    {
        // Only the status is passed, and the ticket service is not involved, so whatever it does
        // around a status change does not happen here.
        write(m_database->tickets(), {{QStringLiteral("status"), status}}, ticketId);
    }
    QList<ResultRow> events(const QString& ticketId)
    {
        // Events can share a created_at while the manual clock stands still; the id then breaks
        // the tie, which keeps the order the same on each read.
        return query(QStringLiteral("SELECT type, payload_json FROM ticket_events WHERE ticket_id = ? "
                                    "ORDER BY created_at, id"),
                     {ticketId});
    }

    // Without a rate the column is left out of the write altogether. The seeded menu has both
    // kinds: kebab has no rate of its own while its category carries 800, and ayran carries 1000.
    Product product(const QString& name, qint64 price, std::optional<qint64> rate = std::nullopt)
    {
        ValueMap values{{QStringLiteral("category_id"), categoryId},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("base_price"), price}};
        if (rate)
            values.append(QStringLiteral("kdv_rate_bp"), *rate);
        const QString id = write(m_database->products(), values);
        // Reads the row back so that the caller gets the product as stored, not just the three or
        // four values given here. The dereference relies on the row written just above being
        // found.
        return *awaitTask(
            m_database->selectOne(m_database->products(), QStringLiteral("WHERE id = ?"), {id}));
    }
    ProductPortion portion(const Product& of, const QString& name, qint64 price)
    {
        const QString id = write(m_database->productPortions(), {{QStringLiteral("product_id"), of.id},
                                                                 {QStringLiteral("name"), name},
                                                                 {QStringLiteral("price"), price}});
        return *awaitTask(
            m_database->selectOne(m_database->productPortions(), QStringLiteral("WHERE id = ?"), {id}));
    }
    // The choice is put together from the arguments and the new id, not read back, so the stored
    // price_delta and the returned delta agree because both come from the same argument.
    ModifierChoice modifier(const QString& name, qint64 delta)
    {
        const QString id = write(m_database->modifiers(), {{QStringLiteral("group_id"), groupId},
                                                           {QStringLiteral("name"), name},
                                                           {QStringLiteral("price_delta"), delta}});
        return ModifierChoice{id, name, delta};
    }
    // Puts the table in the seeded section, so sectionId must be set before the first call.
    QString table(const QString& name)
    {
        return write(m_database->diningTables(),
                     {{QStringLiteral("section_id"), sectionId}, {QStringLiteral("name"), name}});
    }

    // The kitchen jobs stored so far, oldest first.
    QList<KitchenJob> kitchen()
    {
        QList<KitchenJob> jobs;
        const auto rows = query(QStringLiteral("SELECT payload_json FROM print_jobs WHERE kind = 'KITCHEN' "
                                               "ORDER BY created_at, id"));
        for (const ResultRow& row : rows) {
            // Text that is not valid JSON parses to a null document, whose object() is empty. Such
            // a job therefore still appears in the list, with empty fields and no items.
            const QJsonObject payload = QJsonDocument::fromJson(row.at(0).toText().toUtf8()).object();
            KitchenJob job{payload.value(QStringLiteral("ticketNo")).toString(),
                           payload.value(QStringLiteral("event")).toString(),
                           payload.value(QStringLiteral("sentAt")).toInteger(),
                           {}};
            for (const QJsonValue& item : payload.value(QStringLiteral("items")).toArray())
                job.items.append(kitchenItemPayloadFromJson(item.toObject()));
            jobs.append(job);
        }
        return jobs;
    }
    // Deletes print jobs of every kind, not just the KITCHEN ones that kitchen() lists.
    void clearKitchen() { awaitTask(m_database->execute(QStringLiteral("DELETE FROM print_jobs"))); }

    void seedMenuAndFloor()
    {
        // One kitchen route for the whole menu, printing new, changed and cancelled orders.
        routeId = write(m_database->printRoutes(), {{QStringLiteral("name"), QStringLiteral("Mutfak")}});
        // The route's id is part of the settings key, so the route has to be written first.
        write(m_database->settings(),
              {{QStringLiteral("key"), QStringLiteral("print.route.") + routeId},
               {QStringLiteral("value"),
                QStringLiteral(
                    R"({"printers":["p1"],"events":["ORDER_CREATED","ORDER_UPDATED","ORDER_CANCELLED"]})")}});
        // product() writes no route, so the category's default is what ties the seeded dishes to
        // the kitchen route.
        categoryId = write(m_database->categories(), {{QStringLiteral("name"), QStringLiteral("Ana yemek")},
                                                      {QStringLiteral("kdv_rate_bp"), 800},
                                                      {QStringLiteral("default_print_route_id"), routeId}});
        groupId = write(m_database->modifierGroups(), {{QStringLiteral("name"), QStringLiteral("Ekstra")}});
        sectionId = write(m_database->sections(), {{QStringLiteral("name"), QStringLiteral("Salon")}});
        table1 = table(QStringLiteral("M-01"));
        table2 = table(QStringLiteral("M-02"));
        table3 = table(QStringLiteral("M-03"));
        kebab = product(QStringLiteral("Adana"), 25000);
        ayran = product(QStringLiteral("Ayran"), 3000, 1000);
    }

    const QString deviceId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000a");
    const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    const std::optional<QString> userId = QStringLiteral("user-1");
    // Members are destroyed in reverse order: the service, the writer and the database go before
    // the directory that holds the database file. Keep the directory declared ahead of them.
    QTemporaryDir m_dir;
    // Shared with the write context, so a test that advances this clock also moves the time the
    // writer sees.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
    std::unique_ptr<TicketService> m_service;
    QString routeId, categoryId, groupId, sectionId, table1, table2, table3;
    Product kebab, ayran;
};
