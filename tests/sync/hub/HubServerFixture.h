#pragma once

// A running hub on 127.0.0.1 (a free port) over a real database file, on a hand-driven clock,
// with its own `devices` row "K1" as the first-run seed writes it; and helpers that pair devices
// through the real route.
#include "core/time/HlcTimestamp.h"
#include "data/tables/DevicesTable.h"
#include "data/tables/PairedDevicesTable.h"
#include "sync/CloudRelayLink.h"
#include "sync/SyncDbFixture.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/HubTestClient.h"

#include <QJsonDocument>

// The cloud relay as the hub sees it: links as told, and notes every link and unlink.
class FakeRelayLink final : public CloudRelayLink
{
public:
    // With noCloud a link yields no credentials, with fails both calls throw, and with links a
    // fixed set of credentials comes back. Unlinking succeeds in either mode other than fails.
    enum class Mode
    {
        noCloud,
        fails,
        links
    };
    QCoro::Task<std::optional<RelayCredentials>> linkDevice(PairedDevice device) override
    {
        // Noted before the mode is looked at, so attempts that fail are listed as well.
        linked.append(device.deviceId);
        if (mode == Mode::fails)
            throw std::runtime_error("cloud down");
        if (mode == Mode::noCloud)
            co_return std::nullopt;
        co_return RelayCredentials{QStringLiteral("https://bulut.example"), QStringLiteral("relay-token"),
                                   QStringLiteral("b1"), 42};
    }
    QCoro::Task<void> unlinkDevice(QString deviceId) override
    {
        unlinked.append(deviceId);
        if (mode == Mode::fails)
            throw std::runtime_error("cloud down");
        // This makes the function a coroutine, so the exception above is kept in the task and
        // reaches whoever awaits it instead of leaving the call directly.
        co_return;
    }
    Mode mode = Mode::noCloud;
    QStringList linked;
    QStringList unlinked;
};

class HubServerFixture : public SyncDbFixture
{
protected:
    // The base sets up the database, context and clock that the rest uses. The hub's row is stored
    // before the server starts, and services() is called here, not in a constructor, so that the
    // overrides of derived fixtures take effect.
    void SetUp() override
    {
        SyncDbFixture::SetUp();
        ValueMap hub;
        hub.append(QStringLiteral("name"), QStringLiteral("Ana Kasa"));
        hub.append(QStringLiteral("mode"), QStringLiteral("HUB"));
        hub.append(QStringLiteral("device_prefix"), QStringLiteral("K1"));
        awaitTask(m_context->recordUpsert(m_database->devices(), hub, deviceId));
        startServer(services());
    }

    // The server was built on *m_database and *m_context, so it is destroyed while both still
    // exist.
    void TearDown() override { m_server.reset(); }

    // Overrides should call this version first and change its result, or they lose the shared
    // clock and the relaxed pairing limits.
    virtual HubServer::Services services()
    {
        HubServer::Services services;
        services.clock = m_clock;
        services.hubName = [] { return QStringLiteral("Şube Kasa"); };
        services.limits.pairingFirstDelayMs = 0; // pairing tests make wrong tries in a row
        services.limits.pairingCheckBurst = 1000;
        return services;
    }

    // The client can be made only once startHttp has returned the port the system chose. On a
    // second call the new server is constructed before the assignment destroys the previous one,
    // and the client is replaced to match the new port.
    void startServer(HubServer::Services services)
    {
        m_server = std::make_unique<HubServer>(*m_database, *m_context, std::move(services));
        m_port = awaitTask(m_server->startHttp(QHostAddress(QHostAddress::LocalHost), 0));
        m_client = std::make_unique<HubTestClient>(m_port);
    }

    static QByteArray pairBody(const QString& code,
                               const QString& device,
                               const QString& name,
                               const QString& mode)
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                         {QStringLiteral("deviceId"), device},
                                         {QStringLiteral("deviceName"), name},
                                         {QStringLiteral("mode"), mode}})
            .toJson(QJsonDocument::Compact);
    }

    // Pairs a device with the current code; its token.
    QString pair(const QString& device,
                 const QString& name = QStringLiteral("Kasa 2"),
                 const QString& mode = QStringLiteral("TERMINAL"))
    {
        // The code is read from the server at each call, so a code that has changed since the last
        // pairing does no harm.
        const HttpAnswer answer = m_client->post(
            QStringLiteral("/pair"), pairBody(m_server->currentPairingCode(), device, name, mode));
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return answer.json().value(QStringLiteral("token")).toString();
    }

    // Unlike pair(), this uses the caller route and sends no mode.
    QString pairCaller(const QString& device)
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), m_server->currentPairingCode()},
                                      {QStringLiteral("deviceId"), device},
                                      {QStringLiteral("deviceName"), QStringLiteral("Telefon")}})
                .toJson(QJsonDocument::Compact);
        const HttpAnswer answer = m_client->post(QStringLiteral("/caller/pair"), body);
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return answer.json().value(QStringLiteral("token")).toString();
    }

    // A whole `customers` row as a device pushes it.
    ChangeRecord customerChange(const QString& rowId, const QString& name, const QString& node, qint64 at = 0)
    {
        // An at of 0 means one second before the hub's clock: with the clock at 10000 the change
        // is stamped 9000. A change at time 0 itself therefore cannot be asked for.
        const qint64 time = at ? at : m_clock->nowMs() - 1000;
        ChangeRecord change;
        // The id depends on row and name alone, so the same pair gives the same change id even
        // with another time or node; a test that needs a distinct change must vary the name.
        change.changeId = QStringLiteral("ch-") + rowId + QLatin1Char('-') + name;
        change.table = QStringLiteral("customers");
        change.rowId = rowId;
        change.op = QStringLiteral("UPSERT");
        change.hlc = HlcTimestamp(time, 0, node).toString();
        change.data.append(QStringLiteral("id"), rowId);
        change.data.append(QStringLiteral("branch_id"), branchId);
        change.data.append(QStringLiteral("created_at"), time);
        change.data.append(QStringLiteral("updated_at"), time);
        // The row carries the same stamp as the change around it, and the same node as its origin.
        change.data.append(QStringLiteral("hlc"), change.hlc);
        change.data.append(QStringLiteral("origin_device_id"), node);
        change.data.append(QStringLiteral("deleted_at"), SqlValue());
        change.data.append(QStringLiteral("name"), name);
        change.data.append(QStringLiteral("is_active"), true);
        return change;
    }

    const QString terminalId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c1");
    const QString waiterId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c2");
    const QString callerId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c3");
    std::unique_ptr<HubServer> m_server;
    quint16 m_port = 0;
    std::unique_ptr<HubTestClient> m_client;
};
