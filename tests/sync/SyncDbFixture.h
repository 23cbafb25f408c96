/*
 * Gives each test a fresh database and a write context whose time moves only when the test moves
 * it. SetUp opens the database first and then builds the context on it; the query helpers wait for
 * the result, so a test reads as a plain sequence of steps.
 */
#pragma once

// A real database file in a temporary folder, a hand-driven clock and a write context for one
// device of one branch.
#include "data/AppDatabase.h"
#include "data/ResultRow.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

class SyncDbFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_context = makeContext(*m_database, deviceId, OutboxTarget::cloud);
    }

    // Contexts made here share m_clock and branchId, so a test can change the device or reopen the
    // database while time carries on.
    std::unique_ptr<SyncWriteContext> makeContext(AppDatabase& database,
                                                  const QString& device,
                                                  OutboxTarget target)
    {
        return std::make_unique<SyncWriteContext>(database, DeviceIdentity{device, branchId}, target,
                                                  m_clock);
    }

    QList<ResultRow> query(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->query(sql, std::move(params)));
    }
    SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params)));
    }
    // The table name goes into the SQL text because a bound parameter cannot stand for an
    // identifier.
    qint64 count(const QString& table)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInteger();
    }
    SqlValue storedClock() { return value(QStringLiteral("SELECT last_hlc FROM hlc_state WHERE id = 1")); }

    const QString deviceId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000a");
    const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppDatabase> m_database;
    // Declared after m_database so that it is destroyed before the database it was built on.
    std::unique_ptr<SyncWriteContext> m_context;
};
