/*
 * Starts and stops a whole hub, its HTTP server together with UDP discovery, on the loopback
 * address and watches it from outside through HTTP requests, discovery and port probes. A test
 * builds a runtime over the fixture's database, starts it, waits for the state signal and reads
 * the real ports back from the runtime. Branch rows written to the same database drive the hub's
 * name, and sockets that hold a port beforehand provoke a failed start. The link for the download
 * page is tested apart from this, without a runtime.
 */
#include "sync/hub/HubRuntime.h"

#include "data/tables/BranchesTable.h"
#include "sync/SyncDbFixture.h"
#include "sync/discovery/HubDiscovery.h"
#include "sync/hub/HubTestClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>
#include <QUrlQuery>

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// Port 0 lets the system pick a free port, so tests do not collide with each other or with a hub
// already running on the machine; a fixed port is passed only to provoke a conflict.
HubEndpoints loopbackEndpoints(quint16 httpPort = 0, quint16 discoveryPort = 0)
{
    HubEndpoints endpoints;
    endpoints.address = loopback;
    endpoints.httpPort = httpPort;
    endpoints.discoveryPort = discoveryPort;
    return endpoints;
}

bool tcpPortFree(quint16 port)
{
    // Listening succeeds only if nobody else holds the port, and the probe gives it up again when
    // it goes out of scope.
    QTcpServer probe;
    return probe.listen(loopback, port);
}

bool udpPortFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(loopback, port);
}

class HubRuntimeTest : public SyncDbFixture
{
protected:
    std::unique_ptr<HubRuntime> makeRuntime(HubEndpoints endpoints = loopbackEndpoints())
    {
        HubServer::Services services;
        services.clock = m_clock;
        return std::make_unique<HubRuntime>(*m_database, *m_context, services, endpoints);
    }

    static HubRuntimeState started(HubRuntime& runtime)
    {
        // The spy has to exist before start(), and wait() counts only signals that arrive while it
        // waits, so this relies on the state being reported from the event loop and not within
        // start() itself.
        QSignalSpy spy(&runtime, &HubRuntime::stateChanged);
        runtime.start();
        EXPECT_TRUE(spy.wait(10000));
        return runtime.state();
    }

    QString healthName(quint16 port)
    {
        return HubTestClient(port)
            .get(QStringLiteral("/health"))
            .json()
            .value(QStringLiteral("name"))
            .toString();
    }

    void writeBranch(const QString& name)
    {
        // The row id is always branchId, so a second call renames the same branch and does not add
        // another.
        ValueMap branch;
        branch.append(QStringLiteral("name"), name);
        awaitTask(m_context->recordUpsert(m_database->branches(), branch, branchId));
    }
};

} // namespace

TEST_F(HubRuntimeTest, RunsBothServicesUntilStoppedAndThenFreesTheirPorts)
{
    auto runtime = makeRuntime();
    const HubRuntimeState state = started(*runtime);
    ASSERT_TRUE(state.running);
    ASSERT_TRUE(state.port);
    EXPECT_FALSE(state.error);
    // The state lists the machine's own IPv4 addresses even though the hub listens on loopback
    // here.
    EXPECT_EQ(state.addresses, localIpv4Addresses());
    const quint16 httpPort = *state.port;
    const quint16 udpPort = runtime->discoveryPort().value();
    EXPECT_EQ(healthName(httpPort), QStringLiteral("Brevano Hub")); // no branch yet
    // The query goes to the UDP port, while the answer must carry the HTTP port, which is the one
    // a device connects to next.
    const QList<HubInfo> found = awaitTask(discoverHubs(loopback, udpPort, 300));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().port, httpPort);

    // Attached after the start, so it counts only what stop() emits. Nothing is awaited before the
    // checks, so stop() must have emitted the signal and released both ports by the time it
    // returns.
    QSignalSpy serverChanges(runtime.get(), &HubRuntime::serverChanged);
    runtime->stop();
    EXPECT_EQ(serverChanges.size(), 1);
    EXPECT_FALSE(runtime->server());
    EXPECT_TRUE(tcpPortFree(httpPort));
    EXPECT_TRUE(udpPortFree(udpPort));
    // The state the screens last saw stays.
    EXPECT_TRUE(runtime->state().running);
}

TEST_F(HubRuntimeTest, TheHubIsNamedAfterTheLiveBranchAndFollowsItsRenameWithoutARestart)
{
    writeBranch(QStringLiteral("Merkez Şube"));
    auto runtime = makeRuntime();
    const quint16 port = started(*runtime).port.value();
    // The name is picked up from the database asynchronously and may still be missing when
    // started() returns.
    ASSERT_TRUE(waitUntil([&] { return runtime->hubName() == QStringLiteral("Merkez Şube"); }));
    EXPECT_EQ(healthName(port), QStringLiteral("Merkez Şube"));
    HubServer* server = runtime->server();

    writeBranch(QStringLiteral("Kadıköy"));
    ASSERT_TRUE(waitUntil([&] { return runtime->hubName() == QStringLiteral("Kadıköy"); }));
    EXPECT_EQ(healthName(port), QStringLiteral("Kadıköy"));
    EXPECT_EQ(runtime->server(), server);
}

TEST_F(HubRuntimeTest, APortInUseStopsTheStartWithItsReasonAndKeepsWhatStarted)
{
    struct Case
    {
        const char* name;
        bool httpTaken;
    };
    // One blocker per round takes a system-chosen port and holds it until the round ends. The
    // error text must name the service that failed, not just report a failure.
    for (const Case& c : {Case{"http port taken", true}, Case{"discovery port taken", false}}) {
        SCOPED_TRACE(c.name);
        QTcpServer tcpBlocker;
        QUdpSocket udpBlocker;
        HubEndpoints endpoints = loopbackEndpoints();
        if (c.httpTaken) {
            ASSERT_TRUE(tcpBlocker.listen(loopback, 0));
            endpoints.httpPort = tcpBlocker.serverPort();
        } else {
            ASSERT_TRUE(udpBlocker.bind(loopback, 0));
            endpoints.discoveryPort = udpBlocker.localPort();
        }
        auto runtime = makeRuntime(endpoints);
        const HubRuntimeState state = started(*runtime);
        EXPECT_FALSE(state.running);
        ASSERT_TRUE(state.error);
        EXPECT_TRUE(
            state.error->contains(c.httpTaken ? QStringLiteral("Hub sunucusu") : QStringLiteral("Keşif")))
            << state.error->toStdString();
        EXPECT_EQ(state.addresses, localIpv4Addresses());
        // The HTTP server that did start keeps serving the paired devices.
        const std::optional<quint16> httpPort = runtime->server()->port();
        // The server object exists in both rounds; its port is empty only when the HTTP port was
        // the one taken.
        EXPECT_EQ(httpPort.has_value(), !c.httpTaken);
        if (httpPort) {
            EXPECT_EQ(HubTestClient(*httpPort).get(QStringLiteral("/health")).status, 200);
        }
    }
}

TEST(HubDownloadLinkTest, PutsHostPortAndCodeOnTheDownloadPage)
{
    EXPECT_EQ(hubDownloadLink(QStringLiteral("https://bulut.example/"), QStringLiteral("012345"),
                              QStringLiteral("192.168.1.10"), 8787),
              QStringLiteral("https://bulut.example/indir?host=192.168.1.10&port=8787&code=012345"));
    // Left unencoded, the & in kasa&x would end the host value early. The values are read back
    // with FullyDecoded because the default decoding may leave such delimiters in percent form.
    const QUrl url(hubDownloadLink(QStringLiteral("https://bulut.example"), QStringLiteral("1 2&3"),
                                   QStringLiteral("kasa&x"), 9000));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded), QStringLiteral("kasa&x"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("1 2&3"));
}
