// Who may call which route of the hub, and what a request the hub cannot take gets.
#include "sync/hub/HubServerFixture.h"

namespace {

// Adds nothing to HubServerFixture: the empty type only gives these tests a suite name of their
// own.
class HubAccessTest : public HubServerFixture
{
};

// Sends a table of requests to one running hub. A row fixes the status and, where the hub gives
// one, the error code, so the table also pins the order of the hub's checks: a bad token with a
// bad body is 401, the same body with a good token 400.
TEST_F(HubAccessTest, AccessRules)
{
    const QString token = pair(terminalId);
    const QString revoked = pair(waiterId, QStringLiteral("Garson"), QStringLiteral("WAITER"));
    // The token string in revoked outlives the pairing, so its row sends a token that was once
    // good and expects the same answer as for an unknown one.
    awaitTask(m_server->unpairDevice(waiterId));
    // This token authenticates, so the caller's refusals below are 403 and not 401.
    const QString caller = pairCaller(callerId);
    const QByteArray device = deviceHeader(token);
    const QString query = QStringLiteral("?token=") + token;

    struct Case
    {
        const char* name;
        QByteArray method;
        QString target;
        QByteArray authorization; // empty: no header
        QByteArray body;
        int status;
        // Empty means that no code is expected: only the status is checked, plus the content type
        // on a 404.
        QString error;
    };
    // A push the hub takes from the terminal but that carries no change. The caller sends the same
    // bytes, so its 403 comes from who is asking and not from the body.
    const QByteArray pushEmpty = "{\"deviceId\":\"" + terminalId.toUtf8() + "\",\"changes\":[]}";
    // The query token counts only when the header does not use the exact scheme "Device": "Bearer
    // x" with a good query gives 200, while "Device nope" with the same query gives 401. A 404
    // comes in two kinds: with a JSON code, as for the caller's ring, or as plain text where no
    // route matches the path and method.
    const Case cases[] = {
        {"no token", "GET", "/sync/pull", {}, {}, 401, "UNAUTHORIZED"},
        {"empty token", "GET", "/sync/pull", "Device   ", {}, 401, "UNAUTHORIZED"},
        {"unknown token", "GET", "/sync/pull", "Device nope", {}, 401, "UNAUTHORIZED"},
        {"device token", "GET", "/sync/pull", device, {}, 200, {}},
        {"blanks around the token", "GET", "/sync/pull", "Device   " + token.toUtf8() + "  ", {}, 200, {}},
        {"another scheme, no query",
         "GET",
         "/sync/pull",
         "Bearer " + token.toUtf8(),
         {},
         401,
         "UNAUTHORIZED"},
        {"another scheme falls back to the query", "GET", "/sync/pull" + query, "Bearer x", {}, 200, {}},
        {"lower-case scheme is another scheme",
         "GET",
         "/sync/pull",
         "device " + token.toUtf8(),
         {},
         401,
         "UNAUTHORIZED"},
        {"query alone", "GET", "/sync/pull" + query, {}, {}, 200, {}},
        {"header wins over the query", "GET", "/sync/pull?token=nope", device, {}, 200, {}},
        {"a bad header is not saved by the query",
         "GET",
         "/sync/pull" + query,
         "Device nope",
         {},
         401,
         "UNAUTHORIZED"},
        {"revoked", "GET", "/sync/pull", deviceHeader(revoked), {}, 401, "UNAUTHORIZED"},
        {"bad body and bad token", "POST", "/sync/push", "Device nope", "[]", 401, "UNAUTHORIZED"},
        {"bad body", "POST", "/sync/push", device, "[]", 400, "BAD_REQUEST"},
        {"push", "POST", "/sync/push", device, pushEmpty, 200, {}},
        {"caller pushes", "POST", "/sync/push", deviceHeader(caller), pushEmpty, 403, "FORBIDDEN"},
        {"caller pulls", "GET", "/sync/pull", deviceHeader(caller), {}, 403, "FORBIDDEN"},
        {"caller opens the socket route", "GET", "/sync/ws", deviceHeader(caller), {}, 403, "FORBIDDEN"},
        {"caller prints", "POST", "/print", deviceHeader(caller), "{\"kind\":\"BILL\"}", 403, "FORBIDDEN"},
        {"caller locks", "POST", "/locks/acquire", deviceHeader(caller), "{\"ticketId\":\"t\"}", 403,
         "FORBIDDEN"},
        {"caller unlocks", "POST", "/locks/release", deviceHeader(caller), "{\"ticketId\":\"t\"}", 403,
         "FORBIDDEN"},
        {"caller rings", "POST", "/caller/ring", deviceHeader(caller), "{\"phone\":\"5551234\"}", 404,
         "NOT_SUPPORTED"},
        {"caller links the cloud", "POST", "/cloud/link", deviceHeader(caller), "{}", 404,
         "CLOUD_UNAVAILABLE"},
        {"ring needs a token", "POST", "/caller/ring", {}, "{}", 401, "UNAUTHORIZED"},
        {"only the caller-ID phone rings", "POST", "/caller/ring", device, "{\"phone\":\"5551234\"}", 403,
         "FORBIDDEN"},
        {"the socket route without an upgrade", "GET", "/sync/ws", device, {}, 400, "BAD_REQUEST"},
        {"health is open", "GET", "/health", {}, {}, 200, {}},
        {"unknown path", "GET", "/nowhere", device, {}, 404, {}},
        {"path with a trailing slash", "GET", "/health/", {}, {}, 404, {}},
        {"unknown method", "POST", "/health", {}, "{}", 404, {}},
        {"HEAD", "HEAD", "/health", {}, {}, 404, {}},
    };
    for (const Case& c : cases) {
        // Rows fail at the same few lines, so the trace tells which one it was.
        SCOPED_TRACE(c.name);
        HeaderList headers;
        // An empty value leaves the header out altogether instead of sending it blank, which is
        // what the "query alone" row needs.
        if (!c.authorization.isEmpty())
            headers.append({"authorization", c.authorization});
        const HttpAnswer answer = m_client->send(c.method, c.target, c.body, headers);
        EXPECT_EQ(answer.status, c.status) << answer.body.constData();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(answer.errorCode(), c.error);
            // Compares the whole body, so an added field or a space fails here even when the code
            // is right.
            EXPECT_EQ(answer.body, "{\"error\":\"" + c.error.toUtf8() + "\"}");
        }
        // Rows such as "/nowhere" expect plain text. HEAD is left out and has only its status
        // checked.
        if (c.status == 404 && c.error.isEmpty() && c.method != "HEAD") {
            EXPECT_TRUE(answer.contentType.startsWith("text/plain")) << answer.contentType.constData();
        }
    }
}

TEST_F(HubAccessTest, EachAuthenticatedRequestNotesWhenAndWhereTheDeviceWasSeen)
{
    const QString token = pair(terminalId);
    // Moves the clock off the moment of pairing, so a time written by the pairing itself cannot
    // pass for the one the pull must write.
    m_clock->advance(1234);
    ASSERT_EQ(m_client->get(QStringLiteral("/sync/pull"), token).status, 200);
    const ResultRow row =
        query(QStringLiteral("SELECT last_seen_at, last_address FROM paired_devices WHERE device_id = ?"),
              {terminalId})
            .value(0);
    EXPECT_EQ(row.value(QStringLiteral("last_seen_at")).toInteger(), m_clock->nowMs());
    // The whole text is compared: a port or an IPv4-mapped prefix such as "::ffff:" would fail.
    EXPECT_EQ(row.value(QStringLiteral("last_address")).toText(), "127.0.0.1");
    // A local table: no outbox row for it.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'paired_devices'")).toInteger(),
        0);
}

// Each request carries a good device token, so the 400 is owed to the body or its charset and not
// to access.
TEST_F(HubAccessTest, MalformedBodiesAreRefusedAndChangeNothing)
{
    const QString token = pair(terminalId);
    // Counted after the pairing, so that rows the pairing may have written do not look like a
    // change made by a refused body.
    const qint64 outboxBefore = count(QStringLiteral("outbox"));
    struct Case
    {
        const char* name;
        const char* path;
        QByteArray body;
        QByteArray contentType;
    };
    // C3 opens a two-byte UTF-8 sequence, but 28 is "(" and no continuation byte.
    const QByteArray brokenUtf8 = "{\"kind\":\"\xC3\x28\"}";
    // The deep row is balanced JSON, 5000 arrays inside each other, so its depth and its not being
    // an object are what is wrong with it. The unknown charset row has a body that is fine in
    // itself; only the charset name makes it a 400.
    const Case cases[] = {
        {"empty", "/sync/push", "", "application/json"},
        {"not JSON", "/sync/push", "{deviceId", "application/json"},
        {"an array", "/sync/push", "[1]", "application/json"},
        {"missing changes", "/sync/push", "{\"deviceId\":\"x\"}", "application/json"},
        {"changes of the wrong type", "/sync/push", "{\"deviceId\":\"x\",\"changes\":{}}",
         "application/json"},
        {"a change that is a string", "/sync/push", "{\"deviceId\":\"x\",\"changes\":[\"c\"]}",
         "application/json"},
        {"deep JSON", "/sync/push", QByteArray(5000, '[') + QByteArray(5000, ']'), "application/json"},
        {"broken UTF-8", "/print", brokenUtf8, "application/json; charset=utf-8"},
        {"unknown charset", "/print", "{\"kind\":\"BILL\"}", "application/json; charset=x-nothing"},
        {"kind missing", "/print", "{}", "application/json"},
        {"kind a number", "/print", "{\"kind\":1}", "application/json"},
        {"payload an array", "/print", "{\"kind\":\"BILL\",\"payload\":[]}", "application/json"},
        {"ticket id missing", "/locks/acquire", "{\"holderName\":\"A\"}", "application/json"},
        {"holder name a number", "/locks/acquire", "{\"ticketId\":\"t\",\"holderName\":3}",
         "application/json"},
        {"pair without mode", "/pair", "{\"code\":\"1\",\"deviceId\":\"d\",\"deviceName\":\"n\"}",
         "application/json"},
        {"pair with a numeric code", "/pair",
         "{\"code\":1,\"deviceId\":\"d\",\"deviceName\":\"n\",\"mode\":\"WAITER\"}", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer =
            m_client->send("POST", QString::fromLatin1(c.path), c.body,
                           {{"authorization", deviceHeader(token)}, {"content-type", c.contentType}});
        EXPECT_EQ(answer.status, 400) << answer.body.constData();
        EXPECT_EQ(answer.errorCode(), "BAD_REQUEST");
    }
    // Checked once after the loop: a failure here says that some row left a trace, not which one.
    EXPECT_EQ(count(QStringLiteral("outbox")), outboxBefore);
    EXPECT_EQ(count(QStringLiteral("print_jobs")), 0);
    // The hub must still answer after the whole series, the deeply nested body included.
    EXPECT_EQ(m_client->get(QStringLiteral("/health")).status, 200);
}

TEST_F(HubAccessTest, ABodyInAnotherNamedCharsetIsReadInIt)
{
    const QString token = pair(terminalId);
    // In Latin-1 "Ç" is the single byte C7, and the "a" after it is no continuation byte. Read as
    // UTF-8 this body would be broken, so a 200 shows that the named charset was used.
    const QByteArray latin1 =
        QStringLiteral("{\"kind\":\"BILL\",\"jobId\":\"j\",\"payload\":{\"n\":\"Çay\"}}").toLatin1();
    const HttpAnswer answer = m_client->send(
        "POST", QStringLiteral("/print"), latin1,
        {{"authorization", deviceHeader(token)}, {"content-type", "application/json; charset=ISO-8859-1"}});
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    // The jobId sent is the id of the stored row, and the payload must come back with its "Ç"
    // intact.
    EXPECT_EQ(value(QStringLiteral("SELECT payload_json FROM print_jobs WHERE id = 'j'")).toText(),
              QStringLiteral("{\"n\":\"Çay\"}"));
}

} // namespace
