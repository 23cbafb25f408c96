#pragma once

// A real database file in a temporary folder with a write context for one device of one
// branch on a hand-driven clock: what every back-office service test starts from.
#include "core/DeviceIdentity.h"
#include "data/AppDatabase.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

class BackofficeDbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{deviceId, branchId},
                                                      OutboxTarget::cloud, m_clock);
    }

    qint64 count(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params))).toInteger();
    }
    qint64 outboxRows() { return count(QStringLiteral("SELECT COUNT(*) FROM outbox")); }

    const QString deviceId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000a");
    const QString branchId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000b1");
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
};
