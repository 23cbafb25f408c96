/*
 * Pairs devices and phones with a running hub over HTTP and compares the answers with the rows
 * left in its database. A test usually takes the code from m_server, posts it through m_client and
 * reads the result back with pairedRow() or prefixOf(). Time passes by advancing m_clock, not by
 * waiting, so limits are tested to the millisecond. The derived fixtures override services() to
 * set a delay after wrong codes or to put in a relay that can fail.
 */
#include "core/time/SystemClock.h"
#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubServerFixture.h"
#include "sync/hub/PairResponse.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

class HubPairingTest : public HubServerFixture
{
protected:
    // Empty for a device that has not paired, so index [0] is for use after a pairing.
    QList<ResultRow> pairedRow(const QString& device)
    {
        return query(QStringLiteral("SELECT * FROM paired_devices WHERE device_id = ?"), {device});
    }
    // Reads the replicated devices table, not paired_devices; the two can differ, as they do for a
    // terminal that pairs again as a phone.
    QString prefixOf(const QString& device)
    {
        return value(QStringLiteral("SELECT device_prefix FROM devices WHERE id = ?"), {device}).toText();
    }
};

TEST_F(HubPairingTest, PairingGivesATokenWhoseHashAloneIsStored)
{
    // Kept from before the request, because a successful pairing replaces the code and the end of
    // the test compares the two.
    const QString code = m_server->currentPairingCode();
    const HttpAnswer answer =
        m_client->post(QStringLiteral("/pair"),
                       pairBody(code, terminalId, QStringLiteral(" Kasa 2 "), QStringLiteral("TERMINAL")));
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");

    const PairResponse response = PairResponse::fromJson(answer.json());
    // HubFuzzRequests makes its false tokens in this same alphabet and length.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(response.token).hasMatch());
    EXPECT_EQ(response.devicePrefix, "K2");
    EXPECT_EQ(response.hub.name, "Şube Kasa");
    EXPECT_EQ(response.hub.hubDeviceId, deviceId);
    EXPECT_EQ(response.hub.branchId, branchId);
    EXPECT_EQ(response.hub.port, m_port);
    EXPECT_FALSE(response.hub.host);

    const QList<ResultRow> rows = pairedRow(terminalId);
    ASSERT_EQ(rows.size(), 1);
    // Recomputing the hash from the token alone must give the stored value, so it cannot take a
    // salt kept per row.
    EXPECT_EQ(rows[0].value(QStringLiteral("token_hash")).toText(), hashDeviceToken(response.token));
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toText(), " Kasa 2 "); // as sent
    EXPECT_EQ(rows[0].value(QStringLiteral("mode")).toText(), "TERMINAL");
    EXPECT_EQ(rows[0].value(QStringLiteral("device_prefix")).toText(), "K2");
    // Exact equality holds because the clock stands still during the request.
    EXPECT_EQ(rows[0].value(QStringLiteral("paired_at")).toInteger(), m_clock->nowMs());
    EXPECT_TRUE(rows[0].value(QStringLiteral("last_seen_at")).isNull());
    // Looks through every cell of these tables, so a column added later that holds the plain token
    // fails here as well.
    for (const QString& table :
         {QStringLiteral("paired_devices"), QStringLiteral("devices"), QStringLiteral("outbox")}) {
        SCOPED_TRACE(table.toStdString());
        // A table name cannot be a bound parameter, so it is put into the statement's text.
        for (const ResultRow& row : query(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
            for (int i = 0; i < row.size(); ++i)
                EXPECT_FALSE(row.at(i).toText().contains(response.token));
        }
    }

    // The device's replicated row goes through the write path, so it reaches the whole branch.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'devices' AND row_id = ? "
                                   "AND op = 'UPSERT' AND target = 'CLOUD'"),
                    {terminalId})
                  .toInteger(),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT mode FROM devices WHERE id = ?"), {terminalId}).toText(),
              "TERMINAL");

    // A code pairs once.
    EXPECT_NE(m_server->currentPairingCode(), code);
    // Another device presents the spent code, so the refusal is about the code and not about a
    // device pairing twice.
    EXPECT_EQ(m_client
                  ->post(QStringLiteral("/pair"),
                         pairBody(code, waiterId, QStringLiteral("G"), QStringLiteral("WAITER")))
                  .errorCode(),
              "INVALID_CODE");
}

// The steps build on each other: every expected prefix depends on those handed out or freed before
// it.
TEST_F(HubPairingTest, PrefixesFollowTheModeAndSurviveRepairing)
{
    const QString oldToken = pair(terminalId);
    pair(waiterId, QStringLiteral("Garson 1"), QStringLiteral("WAITER"));
    const QString secondWaiter = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c9");
    pair(secondWaiter, QStringLiteral("Garson 2"), QStringLiteral("WAITER"));
    EXPECT_EQ(prefixOf(terminalId), "K2");
    EXPECT_EQ(prefixOf(waiterId), "G1");
    EXPECT_EQ(prefixOf(secondWaiter), "G2");

    // Has to come before seenAt is read, so that the value kept for the later comparison is from
    // after a request made with the token.
    ASSERT_EQ(m_client->get(QStringLiteral("/sync/pull"), oldToken).status, 200);
    const SqlValue seenAt = pairedRow(terminalId)[0].value(QStringLiteral("last_seen_at"));
    EXPECT_EQ(pairedRow(terminalId)[0].value(QStringLiteral("last_address")).toText(), "127.0.0.1");

    // Again as a terminal: the same prefix, a new token, the old one refused, last seen kept.
    const QString newToken = pair(terminalId);
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(prefixOf(terminalId), "K2");
    EXPECT_EQ(m_client->get(QStringLiteral("/sync/pull"), oldToken).status, 401);
    EXPECT_EQ(pairedRow(terminalId)[0].value(QStringLiteral("last_seen_at")), seenAt);

    // As a waiter: the smallest free "G"; its "K2" is free again for the next terminal.
    pair(terminalId, QStringLiteral("Kasa 2"), QStringLiteral("WAITER"));
    // G1 and G2 belong to the two waiters, so G3 is the first one free.
    EXPECT_EQ(prefixOf(terminalId), "G3");
    const QString nextTerminal = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000ca");
    pair(nextTerminal);
    EXPECT_EQ(prefixOf(nextTerminal), "K2");
}

// Runs the cases one after another against the same hub, with a new code for each, so that a code
// spent or expired in one case does not affect the next.
TEST_F(HubPairingTest, CodeRules)
{
    struct Case
    {
        const char* name;
        // A function and not a fixed text, because the code is known only once the case runs.
        std::function<QString(const QString&)> presented; // from the current code
        const char* mode;
        qint64 advanceMs;
        int status;
        // Empty for a success, where errorCode() is expected to be empty too.
        const char* error;
    };
    // A code lives 600,000 ms, ten minutes, with the end excluded: at 599,999 it pairs, at 600,000
    // it is refused. Blanks around a code are dropped, a blank inside makes it wrong.
    const Case cases[] = {
        {"blanks around", [](const QString& c) { return QStringLiteral("  ") + c + QStringLiteral("\t"); },
         "TERMINAL", 0, 200, ""},
        {"blank inside", [](const QString& c) { return c.left(3) + QLatin1Char(' ') + c.mid(3); }, "TERMINAL",
         0, 403, "INVALID_CODE"},
        {"wrong",
         [](const QString& c) { return c == "123456" ? QStringLiteral("654321") : QStringLiteral("123456"); },
         "TERMINAL", 0, 403, "INVALID_CODE"},
        {"one ms before expiry", [](const QString& c) { return c; }, "WAITER", 599'999, 200, ""},
        {"at expiry", [](const QString& c) { return c; }, "TERMINAL", 600'000, 403, "INVALID_CODE"},
        {"hub mode", [](const QString& c) { return c; }, "HUB", 0, 400, "INVALID_MODE"},
        {"no device mode", [](const QString& c) { return c; }, "KIOSK", 0, 400, "INVALID_MODE"},
        {"caller mode", [](const QString& c) { return c; }, "CALLER", 0, 400, "INVALID_MODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = m_server->newPairingCode();
        m_clock->advance(c.advanceMs);
        const HttpAnswer answer = m_client->post(
            QStringLiteral("/pair"),
            pairBody(c.presented(code), terminalId, QStringLiteral("K"), QString::fromLatin1(c.mode)));
        EXPECT_EQ(answer.status, c.status) << answer.body.constData();
        EXPECT_EQ(answer.errorCode(), QString::fromLatin1(c.error));
        if (c.status == 400) { // refused before the code is looked at: it still pairs
            EXPECT_EQ(m_server->currentPairingCode(), code);
        }
        // Once a code has expired, asking for the current one gives another.
        if (c.advanceMs >= 600'000) {
            EXPECT_NE(m_server->currentPairingCode(), code);
        }
    }
}

TEST_F(HubPairingTest, NoCodeBeforeThePanelAsksForOne)
{
    // Neither currentPairingCode() nor newPairingCode() has been called, so there is no code that
    // even a well-formed guess could match.
    EXPECT_EQ(m_client
                  ->post(QStringLiteral("/pair"), pairBody(QStringLiteral("100000"), terminalId,
                                                           QStringLiteral("K"), QStringLiteral("TERMINAL")))
                  .errorCode(),
              "INVALID_CODE");
}

TEST_F(HubPairingTest, WrongTriesFromAnyoneLeaveTheCodeValid)
{
    // Must be set up before the first currentPairingCode(), as that call brings out the code and
    // its signal is the one counted below.
    QSignalSpy changed(m_server.get(), &HubServer::pairingCodeChanged);
    const QString code = m_server->currentPairingCode();
    // Picks the second constant if the hub happens to have drawn the first, so the guess is wrong
    // in every run.
    const QString wrong = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_client
                      ->post(QStringLiteral("/pair"),
                             pairBody(wrong, terminalId, QStringLiteral("K"), QStringLiteral("TERMINAL")))
                      .status,
                  403);
    }
    EXPECT_EQ(changed.size(), 1); // shown once, never replaced
    EXPECT_EQ(m_server->currentPairingCode(), code);
    // Passes without the clock moving, so under this fixture's limits twenty misses impose no wait
    // on the right code.
    EXPECT_EQ(m_client
                  ->post(QStringLiteral("/pair"),
                         pairBody(code, terminalId, QStringLiteral("K"), QStringLiteral("TERMINAL")))
                  .status,
              200);
}

// Inherits the helpers; the tests of HubPairingTest are not run again with these limits.
class HubPairingThrottleTest : public HubPairingTest
{
protected:
    HubServer::Services services() override
    {
        // Starts from the base's services, so the first delay is the one setting that differs.
        HubServer::Services services = HubPairingTest::services();
        services.limits.pairingFirstDelayMs = 1000;
        return services;
    }
};

// On the clock: the miss at 0 blocks until 1000, so the right code fails at 0 and at 999. The miss
// at 1000 blocks for 2000, so it fails at 2999 and pairs at 3000. Tries refused for coming too
// soon do not lengthen the wait.
TEST_F(HubPairingThrottleTest, AWrongCodeMakesThePeerWaitBeforeItsNextTry)
{
    const QString code = m_server->currentPairingCode();
    const QString wrong = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
    // Gives the status alone, which is 403 for a wrong code and for a try that comes too soon.
    const auto tryCode = [&](const QString& presented) {
        return m_client
            ->post(QStringLiteral("/pair"),
                   pairBody(presented, terminalId, QStringLiteral("K"), QStringLiteral("TERMINAL")))
            .status;
    };
    EXPECT_EQ(tryCode(wrong), 403);
    EXPECT_EQ(tryCode(code), 403); // the right code, too soon: not even looked at
    m_clock->advance(999);
    EXPECT_EQ(tryCode(code), 403);
    m_clock->advance(1);
    EXPECT_EQ(tryCode(wrong), 403);
    m_clock->advance(1999); // the second wrong try doubled the wait
    EXPECT_EQ(tryCode(code), 403);
    m_clock->advance(1);
    EXPECT_EQ(tryCode(code), 200);
}

TEST_F(HubPairingTest, CallerPhonesPairWithoutADeviceRow)
{
    const auto callerPair = [&](const QJsonObject& body) {
        return m_client->post(QStringLiteral("/caller/pair"),
                              QJsonDocument(body).toJson(QJsonDocument::Compact));
    };
    const QString code = m_server->currentPairingCode();
    // This and the next three requests are refused without using up the code, which still pairs
    // below. A blank name or missing id is INVALID_REQUEST, a value of the wrong type BAD_REQUEST,
    // and a missing code counts as a wrong one.
    EXPECT_EQ(callerPair({{"code", code}, {"deviceId", callerId}, {"deviceName", "   "}}).errorCode(),
              "INVALID_REQUEST");
    EXPECT_EQ(callerPair({{"code", code}, {"deviceName", "Tel"}}).errorCode(), "INVALID_REQUEST");
    EXPECT_EQ(callerPair({{"code", code}, {"deviceId", 5}, {"deviceName", "Tel"}}).errorCode(),
              "BAD_REQUEST");
    EXPECT_EQ(callerPair({{"deviceId", callerId}, {"deviceName", "Tel"}}).errorCode(), "INVALID_CODE");

    const HttpAnswer answer = callerPair({{"code", code}, {"deviceId", callerId}, {"deviceName", " Tel "}});
    ASSERT_EQ(answer.status, 200);
    // Checked on the raw bytes, because QJsonObject sorts its keys and would hide that the token
    // comes first.
    EXPECT_TRUE(answer.body.startsWith("{\"token\":\""));
    EXPECT_EQ(answer.json().keys(), (QStringList{"hub", "token"}));
    const ResultRow row = pairedRow(callerId).value(0);
    EXPECT_EQ(row.value(QStringLiteral("mode")).toText(), "CALLER");
    EXPECT_EQ(row.value(QStringLiteral("device_prefix")).toText(), "-");
    // Trimmed here, while /pair stores the name with its blanks.
    EXPECT_EQ(row.value(QStringLiteral("name")).toText(), "Tel");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM devices WHERE id = ?"), {callerId}).toInteger(), 0);

    // A phone paired under a terminal's id turns that device's pairing into a phone's.
    pair(terminalId);
    // The code has to be asked for anew, as the pairings above have spent the earlier ones.
    const QByteArray body = QJsonDocument(QJsonObject{{"code", m_server->currentPairingCode()},
                                                      {"deviceId", terminalId},
                                                      {"deviceName", "Tel 2"}})
                                .toJson(QJsonDocument::Compact);
    ASSERT_EQ(m_client->post(QStringLiteral("/caller/pair"), body).status, 200);
    EXPECT_EQ(pairedRow(terminalId)[0].value(QStringLiteral("mode")).toText(), "CALLER");
    // The pairing is now a phone's, yet the row in devices keeps the terminal's prefix.
    EXPECT_EQ(prefixOf(terminalId), "K2");
}

class HubUnpairTest : public HubPairingTest
{
protected:
    HubServer::Services services() override
    {
        HubServer::Services services = HubPairingTest::services();
        services.cloudLink = m_relay;
        return services;
    }
    // Created with the fixture object, before SetUp() runs, so it exists when services() hands it
    // on. Sharing it lets a test set the mode and read what was unlinked while the hub uses it.
    std::shared_ptr<FakeRelayLink> m_relay = std::make_shared<FakeRelayLink>();
};

TEST_F(HubUnpairTest, UnpairingRevokesEvenWhenTheRelayFailsAndPairingAgainRestores)
{
    const QString token = pair(terminalId);
    ASSERT_EQ(m_client->get(QStringLiteral("/sync/pull"), token).status, 200);
    // Set before unpairing, so that the failure falls into the call under test.
    m_relay->mode = FakeRelayLink::Mode::fails;
    // Moves time on from the pairing, so that revoked_at can match only the moment of unpairing.
    m_clock->advance(5);
    awaitTask(m_server->unpairDevice(terminalId));
    // The relay was asked once, for this device, and its failure did not stop the local revocation
    // checked next.
    EXPECT_EQ(m_relay->unlinked, QStringList{terminalId});
    EXPECT_EQ(pairedRow(terminalId)[0].value(QStringLiteral("revoked_at")).toInteger(), m_clock->nowMs());
    // A revoked token is refused where one is needed, while /health answers 200 in spite of it.
    for (const char* path : {"/sync/pull", "/health"}) {
        SCOPED_TRACE(path);
        const HttpAnswer answer = m_client->get(QString::fromLatin1(path), token);
        EXPECT_EQ(answer.status, QByteArray(path) == "/health" ? 200 : 401);
    }
    EXPECT_EQ(prefixOf(terminalId), "K2"); // the replicated row stays

    const QString again = pair(terminalId);
    EXPECT_EQ(m_client->get(QStringLiteral("/sync/pull"), again).status, 200);
    // Pairing again clears the mark, so the device counts as paired with its new token.
    EXPECT_TRUE(pairedRow(terminalId)[0].value(QStringLiteral("revoked_at")).isNull());
}

} // namespace
