#pragma once

// The cloud tests' world: the test cloud on 127.0.0.1, a hand-driven clock and scheduler shared
// by every part, and sites (a main register or a paired device), each with its own database
// file, write context, preferences and token file in a temporary folder.
#include "TestCloudServer.h"
#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "data/AppDatabase.h"
#include "data/ResultRow.h"
#include "data/tables/OutboxTable.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "sync/OutboxChange.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudClient.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

struct Site
{
    Site(const QString& folder,
         const QString& id,
         const QString& branch,
         bool hub,
         std::shared_ptr<ManualClock> clock)
        : deviceId(id)
        , database(std::make_unique<AppDatabase>(folder))
        , context(std::make_unique<SyncWriteContext>(*database,
                                                     DeviceIdentity{id, branch},
                                                     hub ? OutboxTarget::cloud : OutboxTarget::hub,
                                                     std::move(clock)))
        , prefs(std::make_unique<Preferences>(Preferences::filePathIn(folder)))
        , tokens(FileTokenStore::load(FileTokenStore::filePathIn(folder), *prefs))
    {
    }

    QList<ResultRow> rows(const QString& sql, SqlParams params = {})
    {
        return awaitTask(database->query(sql, std::move(params)));
    }
    SqlValue value(const QString& sql, SqlParams params = {})
    {
        return awaitTask(database->queryValue(sql, std::move(params)));
    }
    qint64 count(const QString& sql, SqlParams params = {})
    {
        return value(sql, std::move(params)).toInteger();
    }

    // A product written through the write path; returns its id.
    QString writeProduct(const QString& name, qint64 price = 1000, std::optional<QString> id = std::nullopt)
    {
        ProductsCompanion changes;
        changes.categoryId = QStringLiteral("cat-1");
        changes.name = name;
        changes.basePrice = price;
        return awaitTask(context->recordUpsert(database->products(), changes, std::move(id)));
    }
    QString productName(const QString& id)
    {
        return value(QStringLiteral("SELECT name FROM products WHERE id = ?"), {id}).toText();
    }

    QString deviceId;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SyncWriteContext> context;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<FileTokenStore> tokens;
};

class CloudFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cloud.setTimeSource([clock = m_clock] { return clock->nowMs(); });
    }

    // A site in its own folder.
    std::unique_ptr<Site> makeSite(const QString& name, const QString& id, bool hub)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        return std::make_unique<Site>(folder, id, m_cloud.branchId(), hub, m_clock);
    }
    // The main register, with the cloud's address and a cloud token the cloud knows.
    std::unique_ptr<Site> makeHub()
    {
        auto hub = makeSite(QStringLiteral("hub"), hubId, true);
        hub->prefs->setString(QStringLiteral("cloud.url"), m_cloud.baseUrl());
        awaitTask(hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), hubToken));
        m_cloud.addHubToken(hubToken, hubId);
        return hub;
    }
    // A client of the cloud as another origin (a second register, the vendor's panel).
    std::unique_ptr<CloudClient> otherOrigin()
    {
        m_cloud.addHubToken(QStringLiteral("other-token"), otherId);
        return std::make_unique<CloudClient>(m_cloud.baseUrl(), QStringLiteral("other-token"),
                                             QStringLiteral("tr"), m_scheduler);
    }
    std::unique_ptr<CloudClient> hubClient()
    {
        return std::make_unique<CloudClient>(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
    }

    const QString hubId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000a1");
    const QString deviceAId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000d1");
    const QString otherId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000f1");
    const QString hubToken = QStringLiteral("hub-cloud-token");

    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    TestCloudServer m_cloud;
};

// The changes of a site's outbox, as its push would send them.
inline QList<ChangeRecord> outboxChanges(Site& site)
{
    QList<ChangeRecord> changes;
    for (const OutboxEntry& row :
         awaitTask(site.database->select(site.database->outbox(), QStringLiteral("ORDER BY seq"))))
        changes.append(changeFromOutboxRow(row));
    return changes;
}
