#pragma once

// The online-order side of the test cloud: the orders of the delivery platforms numbered by a
// growing sequence, their acknowledgement and staff actions, the reject reasons, the store's
// open and busy state with one result per platform, and the platforms' integrations (secrets
// stored, never echoed). Tests inject orders, move them on as a platform would and read what
// the main register sent; the server's fault controls (failNext, answerNextRaw, delays) apply
// to these routes too.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class TestCloudServer;

class TestCloudOnlineOrders
{
public:
    struct Action
    {
        QString orderId;
        QString action; // "ack", "accept", ...
        QJsonObject body;
    };

    // Adds the routes to `cloud`, which must outlive this.
    explicit TestCloudOnlineOrders(TestCloudServer& cloud);

    // Stores the order under a new sequence (status "RECEIVED" unless it says otherwise) and
    // returns its id; `realtime` also broadcasts the "online-order" event.
    QString inject(QJsonObject order, bool realtime = false);
    // The platform moves the order on by itself: a new status and sequence.
    void setStatus(const QString& orderId, const QString& status);
    [[nodiscard]] QJsonObject order(const QString& orderId) const;
    [[nodiscard]] const QList<Action>& actions() const { return m_actions; }
    [[nodiscard]] int actionCount(const QString& action) const;

    // None: the route answers 404; otherwise this body as the reply's list.
    void setRejectReasons(std::optional<QJsonArray> reasons) { m_rejectReasons = std::move(reasons); }
    // The store's state as GET answers it.
    void setStore(QJsonObject store) { m_store = std::move(store); }
    [[nodiscard]] const QList<QJsonObject>& storeUpdates() const { return m_storeUpdates; }
    [[nodiscard]] const QJsonObject& store() const { return m_store; }
    // What the cloud keeps of a platform's integration: {credentials, is_active, auto_accept}.
    [[nodiscard]] QJsonObject integration(const QString& code) const { return m_integrations.value(code); }
    void setIntegration(const QString& code, QJsonObject stored)
    {
        m_integrations.insert(code, std::move(stored));
    }
    // Added to a set-up platform's "connection" ("lastError", "webhookUrl").
    void setConnectionExtras(QJsonObject extras) { m_connectionExtras = std::move(extras); }
    // The page size the cloud answers at most (below the client's limit to test paging).
    void setPageLimit(int limit) { m_pageLimit = limit; }

    // A plain order with one line, for tests.
    [[nodiscard]] static QJsonObject sampleOrder(const QString& id,
                                                 qint64 unitPrice = 5000,
                                                 int quantity = 1);

private:
    struct Stored
    {
        QJsonObject order;
        qint64 seq = 0;
    };

    TestCloudServer& m_cloud;
    QMap<QString, Stored> m_orders;
    qint64 m_seq = 0;
    QList<Action> m_actions;
    std::optional<QJsonArray> m_rejectReasons;
    QJsonObject m_store;
    QList<QJsonObject> m_storeUpdates;
    QMap<QString, QJsonObject> m_integrations; // code -> {credentials, is_active, auto_accept}
    QJsonObject m_connectionExtras;
    int m_pageLimit = 100;
};
