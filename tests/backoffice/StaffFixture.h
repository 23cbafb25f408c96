/*
 * Builds, for each test, a new database in its own temporary directory with a write context,
 * repository, attempt limiter and session notifier on top. SetUp creates them in dependency order,
 * because the later objects are constructed from the earlier ones. The helpers then write roles
 * and users through the repository or the write context and wait in awaitTask, so a row is stored
 * before the helper returns.
 */
#pragma once

// A branch database with roles and staff for the sign-in and approval tests. PINs are hashed
// with 1000 iterations, so fixtures pay little for key derivation; the stored count is honoured.
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "core/DeviceIdentity.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/UsersTable.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "sync/SyncWriteContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

class StaffFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{newId(), newId()},
                                                      OutboxTarget::cloud);
        m_repository = std::make_unique<StaffRepository>(*m_database, *m_writer);
        m_limiter = std::make_shared<PinAttemptLimiter>(m_clock);
        m_session = std::make_unique<StaffSessionNotifier>(*m_repository, m_limiter);
    }

    QString addRole(const QString& name, const QList<Permission>& permissions)
    {
        return awaitTask(m_repository->saveRole(std::nullopt, name, permissions, std::nullopt)).value();
    }

    QString addUser(const QString& name, const QString& roleId, const QString& pin, qint64 sortOrder = 0)
    {
        UsersCompanion user;
        user.name = name;
        user.roleId = roleId;
        user.pinHash = hashPin(PinHasher(1000), pin);
        user.sortOrder = sortOrder;
        return awaitTask(m_writer->recordUpsert(m_database->users(), user));
    }

    void setActive(const QString& id, bool active)
    {
        // Only isActive is set on the companion, and passing the id aims the upsert at an existing
        // row instead of a new one.
        UsersCompanion change;
        change.isActive = active;
        awaitTask(m_writer->recordUpsert(m_database->users(), change, id));
    }

    // The lookup is dereferenced unchecked, so the id must belong to a member staffById still
    // finds; a removed member gives an empty result.
    User user(const QString& id) { return *awaitTask(m_repository->staffById(id)); }

    QList<AuditLog> auditRows()
    {
        return awaitTask(m_database->select(m_database->auditLogs(), QStringLiteral("ORDER BY rowid")));
    }

    // Declaration order matters: members are destroyed in reverse, so the objects built on the
    // database go before it, and the directory goes last.
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
    std::unique_ptr<StaffRepository> m_repository;
    std::shared_ptr<PinAttemptLimiter> m_limiter;
    std::unique_ptr<StaffSessionNotifier> m_session;
};
