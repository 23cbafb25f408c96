/*
 * Gives the online order tests a till and a cloud that run in one process. An order injected into
 * m_orders is fetched by m_online during a pass, stored by m_repository and announced, and the ids
 * heard land in announced. Clock, scheduler and cloud share one time, which moves when a test
 * advances it. The query helpers read the till's tables directly, so a test can compare what the
 * cloud was told with what was stored.
 */
#pragma once

// The main register's online orders against the test cloud on 127.0.0.1: the till of the pos
// tests (a real database file, a hand-driven clock, a menu with a kitchen route), the cloud's
// order API, and the repository and service over them on a hand-driven scheduler.
#include "TestCloudOnlineOrders.h"
#include "TestCloudServer.h"
#include "channels/OnlineOrderRepository.h"
#include "channels/OnlineOrderService.h"
#include "pos/PosFixture.h"
#include "support/ManualScheduler.h"
#include "sync/cloud/CloudClient.h"

class OnlineOrderFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // Captures its own copy of the clock pointer, so the cloud does not reach back into the
        // fixture for the time.
        m_cloud.setTimeSource([clock = m_clock] { return clock->nowMs(); });
        m_cloud.addHubToken(token, deviceId);
        // The callback stands in for the kitchen printer's wake-up and counts how often it was
        // called.
        m_repository = std::make_unique<OnlineOrderRepository>(*m_database, *m_writer, *m_service,
                                                               [this] { ++kitchenWakeUps; });
        m_online = makeService();
        listen(m_online.get());
    }

    // The default key is the token that SetUp registered with the cloud. Another key makes a
    // service the cloud has no registration for.
    std::unique_ptr<OnlineOrderService> makeService(const QString& key = QStringLiteral("hub-token"))
    {
        OnlineOrderService::Parts parts;
        parts.database = m_database.get();
        parts.repository = m_repository.get();
        parts.cloud =
            std::make_unique<CloudClient>(m_cloud.baseUrl(), key, QStringLiteral("tr"), m_scheduler);
        parts.signedInUser = [this] { return userId; };
        parts.tillTexts = [] { return OnlineTillTexts::forLanguage(false); };
        parts.clock = m_clock;
        parts.scheduler = m_scheduler;
        return std::make_unique<OnlineOrderService>(std::move(parts));
    }
    // Ids are appended as they are heard, so an order announced twice shows up twice in the list.
    void listen(OnlineOrderService* service)
    {
        QObject::connect(service, &OnlineOrderService::newOrder,
                         [this](const OnlineOrderMessage& order) { announced.append(order.id()); });
    }

    // Runs one pass to its end, so the tables and the cloud's records can be read right after it.
    void pass() { awaitTask(m_online->refresh()); }

    // An order whose one line is the menu's kebab, so the kitchen route prints it.
    QJsonObject kebabOrder(const QString& id, int quantity = 1)
    {
        // One kebab costs 25000, so a quantity of 2 makes a ticket of 50000.
        QJsonObject order = TestCloudOnlineOrders::sampleOrder(id, 25000, quantity);
        // Qt's JSON getters return copies. The changed item has to go back into the array and the
        // array back into the order, or the product id would be lost.
        QJsonArray items = order.value(QStringLiteral("items")).toArray();
        QJsonObject item = items.at(0).toObject();
        item.insert(QStringLiteral("productId"), kebab.id);
        items.replace(0, item);
        order.insert(QStringLiteral("items"), items);
        return order;
    }

    qint64 count(const QString& sql, SqlParams params = {})
    {
        return value(sql, std::move(params)).toInteger();
    }
    qint64 kitchenJobs() { return count(QStringLiteral("SELECT COUNT(*) FROM print_jobs")); }
    qint64 onlineTickets()
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM tickets WHERE type = 'ONLINE' AND deleted_at IS NULL"));
    }
    QString orderStatus(const QString& id)
    {
        return value(QStringLiteral("SELECT status FROM online_orders WHERE id = ?"), {id}).toText();
    }
    // Oldest action first; the id settles the order of actions created in the same millisecond,
    // which is common on a clock that stands still.
    QStringList actionRows(const QString& status)
    {
        QStringList rows;
        for (const ResultRow& row :
             query(QStringLiteral("SELECT action FROM pending_order_actions WHERE status = ? "
                                  "ORDER BY created_at, id"),
                   {status}))
            rows.append(row.value(u"action").toText());
        return rows;
    }

    const QString token = QStringLiteral("hub-token");
    // The cloud is declared before the service and so outlives it; m_orders is attached to the
    // cloud and has to follow it.
    TestCloudServer m_cloud;
    TestCloudOnlineOrders m_orders{m_cloud};
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    std::unique_ptr<OnlineOrderRepository> m_repository;
    std::unique_ptr<OnlineOrderService> m_online;
    QStringList announced;
    int kitchenWakeUps = 0;
};
