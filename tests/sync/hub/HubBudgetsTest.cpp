// What one peer can make the hub hold: connections that never send a request, and pages and
// changes of any size. A hub on 127.0.0.1, strangers on other loopback addresses.
#include "sync/PullResponse.h"
#include "sync/hub/HubServerFixture.h"
#include "sync/hub/LoopbackSenders.h"

#include <algorithm>
#include <vector>

namespace {

class HubConnectionBudgetTest : public HubServerFixture
{
protected:
    HubServer::Services services() override
    {
        HubServer::Services services = HubServerFixture::services();
        services.limits.headTimeoutMs = 2000;
        return services;
    }
};

TEST_F(HubConnectionBudgetTest, IdleStrangersLeaveAPairedDeviceServed)
{
    const QString token = pair(terminalId);
    // 20 addresses with 32 connections each, none of which sends a byte: more than the whole
    // budget of 512.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int address = 0; address < 20; ++address) {
        for (int i = 0; i < 32; ++i)
            idle.push_back(connectFrom(loopbackSender(address), m_port));
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(idle.cbegin(), idle.cend(), [](const auto& socket) {
            return socket->state() != QAbstractSocket::ConnectingState &&
                   socket->state() != QAbstractSocket::HostLookupState;
        });
    }));
    // The device reaches its main register at once, on new connections.
    const HttpAnswer pushed = m_client->post(
        QStringLiteral("/sync/push"),
        PushRequest{terminalId, {customerChange(QStringLiteral("r1"), QStringLiteral("Ali"), terminalId)}}
            .toJson(),
        token);
    EXPECT_EQ(pushed.status, 200) << pushed.body.constData();
    EXPECT_EQ(m_client->get(QStringLiteral("/sync/pull?since=0"), token).status, 200);

    // None of the strangers keeps a connection past the head time-out. With a listen queue shorter
    // than the burst, the system finishes handshakes it then has no room to queue and drops them
    // silently; a stranger that never sends keeps those as open for ever, out of the hub's reach.
    const auto stillOpen = [&] {
        return std::count_if(idle.cbegin(), idle.cend(), [](const auto& socket) {
            return socket->state() != QAbstractSocket::UnconnectedState;
        });
    };
    EXPECT_TRUE(waitUntil([&] { return stillOpen() == 0; }, std::chrono::seconds(30)))
        << stillOpen() << " of " << idle.size() << " still open";
}

class HubPageBudgetTest : public HubServerFixture
{
protected:
    HubServer::Services services() override
    {
        HubServer::Services services = HubServerFixture::services();
        services.limits.maxChangeBytes = 64 * 1024;
        services.limits.pullPageBytes = 200 * 1024;
        return services;
    }

    ChangeRecord namedChange(int n, qsizetype nameBytes)
    {
        ChangeRecord change = customerChange(QStringLiteral("r%1").arg(n),
                                             QString(nameBytes, QLatin1Char('a' + n % 26)), terminalId);
        change.changeId = QStringLiteral("ch-r%1").arg(n);
        return change;
    }
};

TEST_F(HubPageBudgetTest, PagesStayWithinTheirBytesAndAChangeAboveItsBoundIsRefused)
{
    const QString token = pair(terminalId);
    QList<ChangeRecord> changes;
    for (int n = 0; n < 12; ++n)
        changes.append(namedChange(n, 50 * 1024));
    changes.append(namedChange(12, 65 * 1024)); // above the bound of one change
    const HttpAnswer pushed =
        m_client->post(QStringLiteral("/sync/push"), PushRequest{terminalId, changes}.toJson(), token);
    ASSERT_EQ(pushed.status, 200) << pushed.body.constData();
    const PushResponse response = PushResponse::fromJson(pushed.json());
    EXPECT_EQ(response.accepted.size(), 12);
    EXPECT_EQ(response.rejected,
              QList<RejectedChange>({RejectedChange{changes.last().changeId, QStringLiteral("TOO_LARGE")}}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = 'r12'")).toInteger(), 0);

    // The device asks for 500 changes a page; it gets what fits in the page's bytes.
    qint64 since = 0;
    QStringList pulled;
    int pages = 0;
    for (bool more = true; more; ++pages) {
        const HttpAnswer answer =
            m_client->get(QStringLiteral("/sync/pull?since=%1&limit=500").arg(since), token);
        ASSERT_EQ(answer.status, 200);
        EXPECT_LE(answer.body.size(), 200 * 1024 + 1024);
        const PullResponse page = PullResponse::fromJson(answer.json());
        ASSERT_FALSE(page.changes.isEmpty());
        for (const ChangeRecord& change : page.changes) {
            if (change.table == QLatin1String("customers"))
                pulled.append(change.rowId);
        }
        since = page.lastSeq;
        more = page.hasMore;
    }
    EXPECT_EQ(pulled.size(), 12);
    EXPECT_GE(pages, 4);
}

} // namespace
