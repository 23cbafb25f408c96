// The caller-ID phone against a main register on 127.0.0.1: it pairs as a caller, its rings
// become one replicated call that a paired terminal pulls, and nothing else may ring.
#include "channels/CallerIdService.h"
#include "data/tables/CustomersTable.h"
#include "sync/engine/BranchFixture.h"
#include "sync/hub/HubTestClient.h"

#include <QJsonDocument>

namespace {

// Puts a real CallerIdService behind a running hub and speaks to it over HTTP, as the phone does.
// The path under test goes from pairing to a token, from the token to a ring, from the ring to a
// row in the hub's database, and by sync to a terminal's database.
class CallerRingTest : public BranchFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_hubSite = site(QStringLiteral("hub"), hubId, true);
        // Shared, because the hub's services take the same object as their ring handler further
        // down.
        m_calls =
            std::make_shared<CallerIdService>(*m_hubSite->database, *m_hubSite->context, m_hubSite->clock);
        HubServer::Services services;
        services.callerRingHandler = m_calls;
        startHub(std::move(services));
        // Built after startHub, since it needs the port the hub listens on.
        m_client = std::make_unique<HubTestClient>(m_port);
    }

    // Trades the hub's current pairing code for a token. The device name sent here, "Telefon", is
    // what later appears as the call's source_name. A failed pairing is reported by the EXPECT but
    // does not stop the test.
    QString pairCaller()
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), m_hub->currentPairingCode()},
                                      {QStringLiteral("deviceId"), QStringLiteral("caller-phone")},
                                      {QStringLiteral("deviceName"), QStringLiteral("Telefon")}})
                .toJson(QJsonDocument::Compact);
        const HttpAnswer answer = m_client->post(QStringLiteral("/caller/pair"), body);
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return answer.json().value(QStringLiteral("token")).toString();
    }
    // The time travels as a JSON number. A double holds whole milliseconds exactly up to 2^53, so
    // the cast loses nothing.
    HttpAnswer ring(const QString& token, const QString& phone, const QString& id, qint64 at)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("phone"), phone},
                                                          {QStringLiteral("id"), id},
                                                          {QStringLiteral("at"), double(at)}})
                                    .toJson(QJsonDocument::Compact);
        return m_client->post(QStringLiteral("/caller/ring"), body, token);
    }

    std::shared_ptr<CallerIdService> m_calls;
    std::unique_ptr<HubTestClient> m_client;
};

TEST_F(CallerRingTest, ARingBecomesOneCallThatPairedTerminalsReceive)
{
    BranchSite& terminal = pairDevice(QStringLiteral("Kasa 2"), deviceAId);
    const QString phone = pairCaller();
    // The customer has to be there before the first ring, or the answer could not say "known" and
    // give the name.
    awaitTask(
        m_hubSite->context->recordUpsert(m_hubSite->database->customers(),
                                         ValueMap{{QStringLiteral("name"), QStringLiteral("Ayşe")},
                                                  {QStringLiteral("phone"), QStringLiteral("05321234567")}}));

    const qint64 t = m_clock->nowMs();
    const HttpAnswer first = ring(phone, QStringLiteral("+90 532 123 45 67"), QStringLiteral("e1"), t);
    EXPECT_EQ(first.status, 200);
    // Compared as bytes, so the order of the keys and the compact form are part of what is
    // checked.
    EXPECT_EQ(first.body, R"({"ok":true,"known":true,"name":"Ayşe"})");
    // The phone's next event for the same call, 29 s on: the same call.
    EXPECT_EQ(ring(phone, QStringLiteral("0532 123 45 67"), QStringLiteral("e2"), t + 29'000).status, 200);
    // An oversized body is refused before anything is read into a call.
    const QByteArray huge = R"({"phone":"05321234567","pad":")" + QByteArray(100 * 1024, 'x') + R"("})";
    // The token is valid here, so the 413 comes from the size alone: the padding by itself is
    // 102400 bytes.
    EXPECT_EQ(m_client->post(QStringLiteral("/caller/ring"), huge, phone).status, 413);
    // A terminal is no caller-ID phone.
    const HttpAnswer refused =
        ring(terminal.connection->token, QStringLiteral("0532 999 99 99"), QStringLiteral("x"), t);
    // The terminal's token is a real one from its own pairing, yet it does not open this route:
    // 403, and no call for the 0532 999 number.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.errorCode(), QStringLiteral("FORBIDDEN"));

    // Four posts left one row: e1 made it, e2 joined it, and the other two were refused.
    EXPECT_EQ(m_hubSite->count(QStringLiteral("SELECT COUNT(*) FROM incoming_calls")), 1);
    ASSERT_TRUE(sync(terminal));
    const QList<ResultRow> replicated =
        terminal.rows(QStringLiteral("SELECT id, phone, source_name, customer_id FROM incoming_calls"));
    ASSERT_EQ(replicated.size(), 1);
    // The call keeps the id and the phone spelling of its first report; joining e2 changed
    // neither.
    EXPECT_EQ(replicated[0].value(u"id").toText(), QStringLiteral("e1"));
    EXPECT_EQ(replicated[0].value(u"phone").toText(), QStringLiteral("+90 532 123 45 67"));
    EXPECT_EQ(replicated[0].value(u"source_name").toText(), QStringLiteral("Telefon"));
    EXPECT_FALSE(replicated[0].value(u"customer_id").isNull());
}

} // namespace
