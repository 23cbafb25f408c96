/*
 * Every test that derives from this fixture works on a database of its own, so rows from one test
 * cannot reach another. SetUp builds the database, then the write context, then the repository,
 * because each of the last two takes references to what came before. Rows go in through the write
 * context and are read back with plain SQL or a typed select. The helpers wait for their task to
 * finish, so a test can use a returned id in its next statement.
 */
#pragma once

// A real database file in a temporary folder, a hand-driven clock, the device's write context
// and the printing repository, with helpers that store the catalog and printing rows the
// printing tests route and print from.
#include "data/AppDatabase.h"
#include "data/ResultRow.h"
#include "data/tables/AllTables.h"
#include "printing/PrintRouteSettings.h"
#include "printing/PrintingRepository.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

class PrintingDbFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp and skips the test body, so the database is not
        // opened in a folder that does not exist.
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{deviceId, branchId},
                                                      OutboxTarget::cloud, m_clock);
        // The write context and the repository share one clock, so advancing m_clock moves the
        // time for both.
        m_repository = std::make_unique<PrintingRepository>(*m_database, *m_writer, m_clock);
    }

    QList<ResultRow> query(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->query(sql, std::move(params)));
    }
    SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params)));
    }
    QList<PrintJob> jobs()
    {
        // Sorting by rowid rather than by created_at keeps the order of insertion, even for tests
        // that turn the clock back between jobs.
        return awaitTask(m_database->select(m_database->printJobs(), QStringLiteral("ORDER BY rowid")));
    }
    qint64 count(const QString& table)
    {
        // A placeholder cannot stand for a table name, so the name is put into the SQL text.
        // Soft-deleted rows are counted too.
        return value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInteger();
    }

    // With an id the given values go to that row; without one a new row is made. The row's id is
    // the result either way.
    QString upsert(const TableDefinition& table, ValueMap values, std::optional<QString> id = std::nullopt)
    {
        return awaitTask(m_writer->recordUpsert(table, std::move(values), std::move(id)));
    }
    void softDelete(const TableDefinition& table, const QString& id)
    {
        awaitTask(m_writer->softDeleteRow(table, id));
    }

    QString addCategory(const QString& name, std::optional<QString> routeId = std::nullopt)
    {
        return upsert(
            m_database->categories(),
            {{QStringLiteral("name"), name}, {QStringLiteral("default_print_route_id"), SqlValue(routeId)}});
    }
    QString addProduct(const QString& name, const QString& categoryId)
    {
        return upsert(m_database->products(), {{QStringLiteral("category_id"), categoryId},
                                               {QStringLiteral("name"), name},
                                               {QStringLiteral("base_price"), 1000}});
    }
    QString addPrinter(const QString& name,
                       const QString& connection = QStringLiteral("TCP"),
                       const QString& address = QStringLiteral("127.0.0.1:9100"),
                       int paperWidth = 80,
                       std::optional<QString> locale = std::nullopt)
    {
        return upsert(m_database->printers(), {{QStringLiteral("name"), name},
                                               {QStringLiteral("connection"), connection},
                                               {QStringLiteral("address"), address},
                                               {QStringLiteral("paper_width"), paperWidth},
                                               {QStringLiteral("locale"), SqlValue(locale)}});
    }
    // This fills in the route's own printer column and writes no settings row, so such a route
    // stands for one whose settings were never stored.
    QString addRoute(const QString& name, std::optional<QString> printerId = std::nullopt, int copies = 1)
    {
        return upsert(m_database->printRoutes(), {{QStringLiteral("name"), name},
                                                  {QStringLiteral("printer_id"), SqlValue(printerId)},
                                                  {QStringLiteral("copies"), copies}});
    }
    void linkProduct(const QString& productId, const QString& routeId)
    {
        upsert(m_database->productPrintRoutes(),
               {{QStringLiteral("product_id"), productId}, {QStringLiteral("route_id"), routeId}});
    }
    void setSetting(const QString& key, const QString& text)
    {
        // The live row for the key is looked up first and its id reused, so a second call with the
        // same key changes the value instead of adding a duplicate. A soft-deleted row does not
        // count as existing.
        SqlParams params{SqlValue(key)};
        const SqlValue existing =
            value(QStringLiteral("SELECT id FROM settings WHERE key = ? AND deleted_at IS NULL"), params);
        upsert(m_database->settings(), {{QStringLiteral("key"), key}, {QStringLiteral("value"), text}},
               existing.isNull() ? std::nullopt : std::optional<QString>(existing.toText()));
    }
    void setRouteSettings(const QString& routeId, const QString& text)
    {
        setSetting(routeSettingsKey(routeId), text);
    }

    const QString deviceId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000a");
    const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    // Members are destroyed in reverse order: the repository and the write context go before the
    // database they refer to, and the folder is removed last, once the database object is gone.
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
    std::unique_ptr<PrintingRepository> m_repository;
};
