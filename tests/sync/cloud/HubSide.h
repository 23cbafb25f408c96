#pragma once

// The main register's hub server, running on 127.0.0.1 (a free port) over the main register's
// database, with the cloud link of the cloud services and the print store it falls back to;
// helpers pair devices and fetch their relay credentials through its real routes, and make its
// database fail a table's writes as a full disk would.
#include "CloudFixture.h"
#include "data/tables/DevicesTable.h"
#include "data/tables/PairedDevicesTable.h"
#include "sync/StoredPrintJobs.h"
#include "sync/cloud/CloudLink.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/HubTestClient.h"

#include <QJsonDocument>

class HubSide
{
public:
    HubSide(Site& hub, std::shared_ptr<ManualClock> clock, std::shared_ptr<Scheduler> scheduler)
        : m_hub(hub)
        , link(std::make_shared<CloudLink>(*hub.prefs, *hub.tokens, std::move(scheduler)))
        , prints(std::make_shared<StoredPrintJobs>(*hub.database, clock))
    {
        ValueMap own;
        own.append(QStringLiteral("name"), QStringLiteral("Ana Kasa"));
        own.append(QStringLiteral("mode"), QStringLiteral("HUB"));
        own.append(QStringLiteral("device_prefix"), QStringLiteral("K1"));
        awaitTask(hub.context->recordUpsert(hub.database->devices(), own, hub.deviceId));
        HubServer::Services services;
        services.clock = clock;
        services.cloudLink = link;
        services.printHandler = prints;
        services.limits.pairingFirstDelayMs = 0;
        server = std::make_unique<HubServer>(*hub.database, *hub.context, std::move(services));
        client = std::make_unique<HubTestClient>(
            awaitTask(server->startHttp(QHostAddress(QHostAddress::LocalHost), 0)));
    }

    // Pairs a device through "/pair" ("/caller/pair" for mode "CALLER"); its device token.
    QString pair(const QString& deviceId, const QString& mode = QStringLiteral("TERMINAL"))
    {
        QJsonObject body{{"code", server->currentPairingCode()},
                         {"deviceId", deviceId},
                         {"deviceName", QStringLiteral("Cihaz ") + deviceId.right(2)}};
        const bool caller = mode == QLatin1String("CALLER");
        if (!caller)
            body.insert(QStringLiteral("mode"), mode);
        const HttpAnswer answer =
            client->post(caller ? QStringLiteral("/caller/pair") : QStringLiteral("/pair"),
                         QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return answer.json().value(QStringLiteral("token")).toString();
    }
    // "/cloud/link" with the device's token, as the device sync engine asks after a pass.
    HttpAnswer cloudLink(const QString& deviceToken)
    {
        return client->post(QStringLiteral("/cloud/link"), "{}", deviceToken);
    }
    PairedDevice paired(const QString& deviceId)
    {
        return *awaitTask(server->findActivePairedDevice(deviceId));
    }

    // Every insert into `table` fails until told otherwise.
    void failInserts(const QString& table, bool fail)
    {
        const QString name = QStringLiteral("fail_") + table;
        awaitTask(m_hub.database->execute(
            fail ? QStringLiteral(
                       "CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                       .arg(name, table)
                 : QStringLiteral("DROP TRIGGER %1").arg(name)));
    }

private:
    Site& m_hub;

public:
    std::shared_ptr<CloudLink> link;
    std::shared_ptr<StoredPrintJobs> prints;
    std::unique_ptr<HubServer> server;
    std::unique_ptr<HubTestClient> client;
};
